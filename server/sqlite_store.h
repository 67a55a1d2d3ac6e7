#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/cloud/account_table.h"
#include "platform/cloud/document_table.h"
#include "platform/cloud/session_table.h"
#include "platform/sqlite/sqlite_database.h"
#include "server/store.h"

namespace server {

// The local cloud's own file (cloud.db: its tables, indexes and sessions) served to the network.
// One connection; calls take turns on it.
class SqliteStore final : public Store {
 public:
  // `cloudFolder` holds cloud.db, as for the app's local cloud and the operator's tool.
  explicit SqliteStore(const std::filesystem::path& cloudFolder);

  std::optional<std::string> unavailable() const override;
  std::optional<std::string> damageReport() const override { return database_->damageReport(); }
  platform::AccountLookup accountByEmail(std::string_view email) override;
  platform::AccountLookup accountById(std::string_view id) override;
  std::optional<platform::AuthError> addAccount(const platform::StoredAccount& account,
                                                platform::Timestamp createdAt) override;
  std::optional<std::string> renameAccount(std::string_view id, std::string_view displayName) override;
  std::optional<std::string> addSession(std::string_view tokenHash, std::string_view accountId,
                                        platform::Timestamp expiresAt) override;
  SessionCheck checkSession(std::string_view tokenHash, platform::Timestamp now) override;
  platform::WriteResult write(const std::string& collection, const std::string& id, platform::Fields fields,
                              const WriteRule& rule) override;
  platform::QueryResult query(const platform::Query& query) override;
  platform::QueryResult get(const std::string& collection, const std::string& id) override;
  void watchChanges(std::function<void(const CollectionChange&)>) override {}

 private:
  std::mutex mutex_;
  std::unique_ptr<platform::SqliteDatabase> database_;
  platform::DocumentTable documents_;
  platform::AccountTable accounts_;
  platform::SessionTable sessions_;
};

}  // namespace server
