#pragma once

#include <filesystem>
#include <memory>

#include "platform/sqlite/sqlite_database.h"

namespace platform {

// The local cloud's file inside the folder it is given.
std::filesystem::path cloudDatabaseFile(const std::filesystem::path& folder);

enum class CloudAccess { ReadWrite, ReadOnly };

// Opens (creating the folder and file when missing) the local cloud's SQLite file, with every
// table that the store, the accounts, the sessions and the tracking keep in it. A damaged file is
// moved aside and a fresh one started (the connection's damageReport() says so, for the caller to
// log). On failure the connection is not ok() and its error() says why.
// ReadOnly opens an existing file only, to read it, and changes nothing: not the folder, not the
// file, not the tables; a damaged file is reported as the failure, and left as it is (see
// SqliteOptions::readOnly). What reading tools use, so they work on a folder they cannot write.
std::unique_ptr<SqliteDatabase> openCloudDatabase(const std::filesystem::path& folder,
                                                  CloudAccess access = CloudAccess::ReadWrite);

}  // namespace platform
