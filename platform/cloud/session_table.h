#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/session_token.h"
#include "platform/sqlite/sqlite_database.h"

namespace platform {

struct SessionLookup {
  std::optional<StoredSession> session;  // empty when the store has no session of that hash
  std::optional<std::string> error;      // the lookup itself failed
};

// The sign-in sessions of the local cloud, by token hash, on one connection; writes belong inside
// the caller's transaction when they go with others.
class SessionTable {
 public:
  explicit SessionTable(SqliteDatabase& database);

  std::optional<std::string> insert(std::string_view tokenHash, std::string_view accountId,
                                    Timestamp expiresAt);
  SessionLookup find(std::string_view tokenHash);
  std::optional<std::string> renew(std::string_view tokenHash, Timestamp expiresAt);
  // Ends the session of this hash (signed out), or every session of the account (a new password).
  std::optional<std::string> revoke(std::string_view tokenHash);
  std::optional<std::string> revokeAccount(std::string_view accountId);
  // Deletes the sessions past their expiry at `now`, counting them in `deleted`; the failure, if any.
  std::optional<std::string> deleteExpired(Timestamp now, std::size_t& deleted);

  // The account of a presented token when its session is valid at `now`, renewing it when `renew`;
  // otherwise why it is refused (see refuseSession), or the store's failure.
  struct Verified {
    std::optional<std::string> accountId;
    std::optional<std::string> refusal;
    std::optional<std::string> error;
  };
  Verified verify(std::string_view token, Timestamp now, bool renew);

 private:
  SqliteDatabase& database_;
  SqliteStatement insert_;
  SqliteStatement find_;
  SqliteStatement renew_;
  SqliteStatement revoke_;
  SqliteStatement revokeAccount_;
  SqliteStatement deleteExpired_;
};

}  // namespace platform
