#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "server/store.h"

namespace server {

// The store a `--store` text names: a "postgresql://" (or "postgres://") connection address, or
// else the folder of an SQLite cloud.db. Nothing, with the reason in `why`, when it cannot be used.
std::unique_ptr<Store> openStore(const std::string& where, std::string& why);

// Whether the text names a PostgreSQL database rather than a folder.
bool isPostgresAddress(const std::string& where);

}  // namespace server
