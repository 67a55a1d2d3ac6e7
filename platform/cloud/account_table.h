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

struct NicknameLookup {
  std::optional<std::string> holder;  // the name as its holder has it, when the nickname is taken
  std::optional<std::string> error;   // the lookup itself failed
};

// The accounts of the local cloud on one connection; writes belong inside the caller's transaction.
class AccountTable {
 public:
  explicit AccountTable(SqliteDatabase& database);

  AccountLookup findByEmail(std::string_view email);
  AccountLookup findById(std::string_view id);
  std::optional<std::string> insert(const StoredAccount& account, Timestamp createdAt);
  // The name that `nickname` is the same name as (see nicknameKey), when an account holds it or
  // it is reserved.
  NicknameLookup findNicknameHolder(std::string_view nickname);
  // Gives the account its display name, once: fails when the account does not exist, already has
  // another name, or another account has that name or one that is the same name. The store rules
  // give a player's documents to the account of that name, so it names one account for good.
  std::optional<std::string> setDisplayName(std::string_view id, std::string_view displayName);
  // Replaces the account's password hash; fails when the account does not exist.
  std::optional<std::string> setPasswordHash(std::string_view id, std::string_view passwordHash);
  // Replaces the account's password hash with `newHash` while it is still `verifiedHash`, the one
  // a sign-in just checked: a new password set meanwhile is kept. Fails only when the file does.
  std::optional<std::string> rehashPassword(std::string_view id, std::string_view verifiedHash,
                                            std::string_view newHash);

 private:
  AccountLookup readOne(SqliteStatement::Run& run);

  SqliteDatabase& database_;
  SqliteStatement byEmail_;
  SqliteStatement byId_;
  SqliteStatement insert_;
  SqliteStatement nameKeyHolder_;
  SqliteStatement nameHolder_;
  SqliteStatement rename_;
  SqliteStatement setPassword_;
  SqliteStatement rehash_;
};

// Brings an accounts table made before nickname keys up to date: adds the column and gives each
// named account its key, oldest first; an account whose name is the same name as an older one's
// keeps its name, without a key of its own (the older one's reserves it). The names of players'
// documents that no account holds any more (left by renames of earlier versions) are reserved, so
// no one takes them over with the documents. Then makes keys unique.
// False when that failed; `database.error()` says why.
bool addNicknameKeys(SqliteDatabase& database);

}  // namespace platform
