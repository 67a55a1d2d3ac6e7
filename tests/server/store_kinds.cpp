/*
 * Turns a kind of store and a test's folder into an open store, with the folder as the only link
 * between calls. For PostgreSQL, makeStore creates a schema with a random name and notes the name
 * in a file there; storeAddress reads it back, so it and reopenStore work only after makeStore.
 * For SQLite the path follows from the folder alone.
 */
#include "tests/server/store_kinds.h"

#include <sodium.h>

#include <cstdlib>
#include <fstream>
#include <pqxx/pqxx>

#include "server/open_store.h"

namespace server::testing {

namespace {

// An empty variable counts as unset, so callers need only check for null.
const char* postgresAddress() {
  const char* address = std::getenv("ARCADEHUB_TEST_POSTGRES");
  return address != nullptr && *address != '\0' ? address : nullptr;
}

std::filesystem::path schemaFile(const std::filesystem::path& folder) {
  return folder / "postgres-schema";
}

}  // namespace

std::string storeAddress(const std::string& kind, const std::filesystem::path& folder) {
  if (kind == "sqlite") return (folder / "cloud").string();
  // Each test keeps to a schema of its own, so tests running at once never meet.
  std::ifstream in(schemaFile(folder));
  std::string schema;
  in >> schema;
  const std::string base = postgresAddress();
  // Joins with & when the address already has a query. The %3D is an equals sign escaped inside
  // the option's value, and search_path makes unqualified table names resolve to the test's
  // schema.
  return base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
}

std::unique_ptr<Store> makeStore(const std::string& kind, const std::filesystem::path& folder,
                                 std::string& skip) {
  if (kind == "postgresql") {
    if (!postgresAddress()) {
      skip = "no test database: run through scripts/with-postgres";
      return nullptr;
    }
    unsigned char random[8];
    randombytes_buf(random, sizeof random);
    // Eight bytes give 16 hex digits plus the terminator, 17 characters. Hex digits alone also let
    // the name go into the SQL unquoted.
    char hex[sizeof random * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, random, sizeof random);
    const std::string schema = std::string("test_") + hex;
    pqxx::connection connection(postgresAddress());
    // Outside a transaction the schema exists at once, with no commit, for the connection the
    // store opens next.
    pqxx::nontransaction(connection).exec("CREATE SCHEMA " + schema);
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the name is in the file before
    // reopenStore reads it.
    std::ofstream(schemaFile(folder)) << schema << '\n';
  }
  return reopenStore(kind, folder);
}

std::unique_ptr<Store> reopenStore(const std::string& kind, const std::filesystem::path& folder) {
  std::string why;
  auto store = openStore(storeAddress(kind, folder), why);
  // Records the failure but still returns the null store to the caller.
  EXPECT_TRUE(store) << why;
  return store;
}

}  // namespace server::testing
