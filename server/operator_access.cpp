/*
 * Opens a store for the operator from one text and hides its kind behind the same set and query. A
 * folder goes to platform::StoreOperator, which is built first and then asked whether it can be
 * used. An address goes through openStore to a Store, whose writes are checked here before they
 * are passed on. The caller owns what comes back, and null means the reason is in `why`.
 */
#include "server/operator_access.h"

#include <fmt/format.h>

#include "platform/cloud/document_checks.h"
#include "platform/cloud/store_operator.h"
#include "server/open_store.h"

namespace server {

namespace {

class SqliteOperator final : public OperatorAccess {
 public:
  SqliteOperator(const std::string& folder, platform::CloudAccess access) : store_(folder, access) {}
  std::optional<std::string> unavailable() const { return store_.unavailable(); }
  const std::optional<std::string>& damageReport() const { return store_.damageReport(); }

  platform::WriteResult set(const std::string& collection, const std::string& id,
                            platform::Fields fields) override {
    return store_.set(collection, id, std::move(fields));
  }
  platform::QueryResult query(const platform::Query& query) override { return store_.query(query); }

 private:
  platform::StoreOperator store_;
};

class StoreOperatorAccess final : public OperatorAccess {
 public:
  explicit StoreOperatorAccess(std::unique_ptr<Store> store) : store_(std::move(store)) {}

  platform::WriteResult set(const std::string& collection, const std::string& id,
                            platform::Fields fields) override {
    // The three checks run before the first result is looked at, and their order decides which one
    // is reported: with a bad collection name and a bad id, the answer names the collection.
    for (auto error : {platform::checkCollectionName(collection), platform::checkDocumentId(id),
                       platform::checkFields(fields)}) {
      if (error) return {id, fmt::format("write refused: {}", *error)};
    }
    // The condition returns nothing whatever document is stored, so the operator's write is not
    // refused on account of what it replaces.
    return store_->write(collection, id, std::move(fields),
                         [](const platform::Document*) { return std::nullopt; });
  }
  platform::QueryResult query(const platform::Query& query) override { return store_->query(query); }

 private:
  std::unique_ptr<Store> store_;
};

}  // namespace

std::unique_ptr<OperatorAccess> openOperatorAccess(const std::string& where, std::string& why,
                                                   std::optional<std::string>& damage,
                                                   platform::CloudAccess cloudAccess) {
  if (!isPostgresAddress(where)) {
    auto access = std::make_unique<SqliteOperator>(where, cloudAccess);
    // Read before the availability test, so that the damage is reported even when null is
    // returned.
    damage = access->damageReport();
    if (auto problem = access->unavailable()) {
      why = *problem;
      return nullptr;
    }
    return access;
  }
  auto store = openStore(where, why);
  if (!store) return nullptr;
  return std::make_unique<StoreOperatorAccess>(std::move(store));
}

}  // namespace server
