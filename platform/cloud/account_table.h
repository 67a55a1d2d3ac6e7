#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/value.h"
#include "platform/sqlite/sqlite_database.h"

namespace platform {

struct StoredAccount {
  std::string id;
  std::string email;  // as typed at creation
  std::string displayName;
  std::string passwordHash;  // libsodium's encoded Argon2id string, never the password
};

// A new account id: 28 random letters and digits (libsodium must be initialised).
std::string newAccountId();

struct AccountLookup {
  std::optional<StoredAccount> account;  // empty when there is no such account
  std::optional<std::string> error;      // the lookup itself failed
};

// The accounts of the local cloud on one connection; writes belong inside the caller's transaction.
class AccountTable {
 public:
  explicit AccountTable(SqliteDatabase& database);

  AccountLookup findByEmail(std::string_view email);
  AccountLookup findById(std::string_view id);
  std::optional<std::string> insert(const StoredAccount& account, Timestamp createdAt);
  // Fails when the account does not exist, or when another account has that display name: the
  // store rules give a player's documents to the account of that name, so it names one account.
  std::optional<std::string> setDisplayName(std::string_view id, std::string_view displayName);
  // Replaces the account's password hash; fails when the account does not exist.
  std::optional<std::string> setPasswordHash(std::string_view id, std::string_view passwordHash);

 private:
  AccountLookup readOne(SqliteStatement::Run& run);

  SqliteDatabase& database_;
  SqliteStatement byEmail_;
  SqliteStatement byId_;
  SqliteStatement insert_;
  SqliteStatement nameHolder_;
  SqliteStatement rename_;
  SqliteStatement setPassword_;
};

}  // namespace platform
