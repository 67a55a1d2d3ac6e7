/*
 * Picks the PostgreSQL or SQLite store by the prefix of the address and hands it out only when
 * unavailable() reports nothing; otherwise that reason is copied out before the store is
 * destroyed.
 */
#include "server/open_store.h"

#include "server/postgres_store.h"
#include "server/sqlite_store.h"

namespace server {

bool isPostgresAddress(const std::string& where) {
  return where.starts_with("postgresql://") || where.starts_with("postgres://");
}

std::unique_ptr<Store> openStore(const std::string& where, std::string& why) {
  std::unique_ptr<Store> store;
  if (isPostgresAddress(where)) {
    store = std::make_unique<PostgresStore>(where);
  } else {
    store = std::make_unique<SqliteStore>(where);
  }
  if (auto problem = store->unavailable()) {
    why = *problem;
    return nullptr;
  }
  return store;
}

}  // namespace server
