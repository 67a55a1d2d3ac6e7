#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "server/store.h"

namespace server::testing {

// The stores the server's tests run against: "sqlite" always, "postgresql" when the environment
// names a database in ARCADEHUB_TEST_POSTGRES (scripts/with-postgres does). Each store made here
// is fresh: an SQLite folder of the test's, or a PostgreSQL schema of its own, dropped afterwards.
inline const char* const kStoreKinds[] = {"sqlite", "postgresql"};

// A fresh store of the kind, or nothing when the kind cannot be tested here (the reason in `skip`).
std::unique_ptr<Store> makeStore(const std::string& kind, const std::filesystem::path& folder,
                                 std::string& skip);

// Another store on the same data as one made by makeStore: what a second server process (or the
// same one, restarted) would open.
std::unique_ptr<Store> reopenStore(const std::string& kind, const std::filesystem::path& folder);

// The --store text for `hubcloud serve` that reopenStore would open.
std::string storeAddress(const std::string& kind, const std::filesystem::path& folder);

}  // namespace server::testing
