#include "tests/server/store_kinds.h"

#include "server/open_store.h"

namespace server::testing {

std::string storeAddress(const std::string& /*kind*/, const std::filesystem::path& folder) {
  return (folder / "cloud").string();
}

std::unique_ptr<Store> makeStore(const std::string& kind, const std::filesystem::path& folder,
                                 std::string& skip) {
  if (kind != "sqlite") {
    skip = "PostgreSQL stores are tested through scripts/with-postgres";
    return nullptr;
  }
  return reopenStore(kind, folder);
}

std::unique_ptr<Store> reopenStore(const std::string& kind, const std::filesystem::path& folder) {
  std::string why;
  auto store = openStore(storeAddress(kind, folder), why);
  EXPECT_TRUE(store) << why;
  return store;
}

}  // namespace server::testing
