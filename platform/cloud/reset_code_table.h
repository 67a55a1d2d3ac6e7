#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/reset_code.h"
#include "platform/sqlite/sqlite_database.h"

namespace platform {

// The one-time codes for new passwords of the local cloud (one per address, by e-mail key), on
// one connection; writes belong inside the caller's transaction when they go with others.
class ResetCodeTable {
 public:
  explicit ResetCodeTable(SqliteDatabase& database);

  // Stores the code's hash for the address with all its tries, replacing an earlier code.
  std::optional<std::string> put(std::string_view emailKey, std::string_view codeHash, Timestamp expiresAt);
  // Takes one try of the address's code (see ResetCodeTry).
  ResetTryLookup takeTry(std::string_view emailKey);
  std::optional<std::string> remove(std::string_view emailKey);
  // Deletes the codes past their time at `now`, counting them in `deleted`; the failure, if any.
  std::optional<std::string> deleteExpired(Timestamp now, std::size_t& deleted);

 private:
  SqliteDatabase& database_;
  SqliteStatement put_;
  SqliteStatement takeTry_;
  SqliteStatement remove_;
  SqliteStatement deleteExpired_;
};

}  // namespace platform
