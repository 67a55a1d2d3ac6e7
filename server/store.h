#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/account_table.h"
#include "platform/cloud/auth.h"
#include "platform/cloud/document_store.h"

namespace server {

// Given the document as stored now (null when there is none), why the write must not happen.
using WriteRule = std::function<std::optional<std::string>(const platform::Document* stored)>;

// Where the competition server keeps accounts, sessions and documents. Every call is synchronous
// and safe from any thread; each write is durable when it returns. Nothing here checks who may do
// what: that is the service's job (and the rule handed to `write`).
class Store {
 public:
  virtual ~Store() = default;

  // Why the store cannot be used, when it cannot.
  virtual std::optional<std::string> unavailable() const = 0;

  virtual platform::AccountLookup accountByEmail(std::string_view email) = 0;
  virtual platform::AccountLookup accountById(std::string_view id) = 0;
  // Fails with EmailAlreadyInUse when the address (in any letter case) has an account already.
  virtual std::optional<platform::AuthError> addAccount(const platform::StoredAccount& account,
                                                        platform::Timestamp createdAt) = 0;
  // Fails when another account has that display name.
  virtual std::optional<std::string> renameAccount(std::string_view id, std::string_view displayName) = 0;

  // Sessions are kept by the hash of their secret only.
  virtual std::optional<std::string> addSession(std::string_view tokenHash, std::string_view accountId,
                                                platform::Timestamp expiresAt) = 0;
  // The account of the session when it has not expired at `now`; its expiry moves on to `renewTo`
  // when that is later than the stored one by more than a day (so reads do not all become writes).
  virtual platform::AccountLookup sessionAccount(std::string_view tokenHash, platform::Timestamp now,
                                                 platform::Timestamp renewTo) = 0;

  // Writes `fields` (checked already, server timestamps resolved here) as the whole document,
  // when `rule` allows it: the stored document is read, judged and replaced in one transaction.
  virtual platform::WriteResult write(const std::string& collection, const std::string& id,
                                      platform::Fields fields, const WriteRule& rule) = 0;
  virtual platform::QueryResult query(const platform::Query& query) = 0;

  // Calls `changed(collection)` (on a thread of the store's) whenever a score collection may have
  // changed through another process sharing the store. Stores shared by no other process never call.
  virtual void watchChanges(std::function<void(const std::string& collection)> changed) = 0;
};

}  // namespace server
