#include "platform/cloud/cloud_database.h"

#include <fmt/format.h>

#include <system_error>

#include "platform/cloud/account_table.h"
#include "platform/cloud/competition_period.h"
#include "platform/cloud/document_table.h"
#include "platform/cloud/run_table.h"

namespace platform {

namespace {

// documents: one row a document; the body is the object of its fields in written order, packed
// (a blob; see document_codec.h), or JSON text where an earlier version wrote it.
// field_index: the indexed fields of each document (which ones: see DocumentTable), with the value
// in an untyped column so numbers compare as numbers and texts as texts. `kind` ranks the types
// (0 null, 1 number, 2 timestamp, 3 text) so values of different types never compare equal.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS documents (
  doc INTEGER PRIMARY KEY,
  collection TEXT NOT NULL,
  id TEXT NOT NULL,
  body TEXT NOT NULL,
  UNIQUE (collection, id)
);
CREATE TABLE IF NOT EXISTS field_index (
  doc INTEGER NOT NULL,
  field TEXT NOT NULL,
  collection TEXT NOT NULL,
  kind INTEGER NOT NULL,
  value,
  id TEXT NOT NULL,
  PRIMARY KEY (doc, field)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS field_lookup ON field_index (collection, field, kind DESC, value DESC, id);
CREATE TABLE IF NOT EXISTS accounts (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL,
  email_key TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  display_name TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  name_key TEXT
);
CREATE INDEX IF NOT EXISTS account_display_name ON accounts (display_name);
CREATE TABLE IF NOT EXISTS reserved_names (
  name_key TEXT PRIMARY KEY,
  display_name TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY,
  account_id TEXT NOT NULL,
  expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS session_account ON sessions (account_id);
CREATE INDEX IF NOT EXISTS session_expiry ON sessions (expires_at);
CREATE TABLE IF NOT EXISTS reset_codes (
  email_key TEXT PRIMARY KEY,
  code_hash TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  tries_left INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS tracking_events (
  event INTEGER PRIMARY KEY,
  token TEXT NOT NULL,
  tracked_at INTEGER NOT NULL
);
)sql";

// A fresh cloud's period ends in the future, so that no device starts with a countdown that has
// run out long ago.
void seedCompetitionPeriod(SqliteDatabase& database) {
  DocumentTable documents(database);
  SqliteTransaction transaction(database);
  if (!transaction.begun()) return;
  const auto stored = documents.query({.collection = kPeriodCollection, .limit = 1});
  if (!stored.ok() || !stored.documents.empty()) return;
  if (documents.put(kPeriodCollection, kPeriodDocument, freshPeriodFields(localNow())) ||
      !transaction.commit())
    database.noteFailure("setting the first period's end");
}

}  // namespace

std::filesystem::path cloudDatabaseFile(const std::filesystem::path& folder) {
  return folder / "cloud.db";
}

std::unique_ptr<SqliteDatabase> openCloudDatabase(const std::filesystem::path& folder, CloudAccess access) {
  if (access == CloudAccess::ReadOnly)
    return std::make_unique<SqliteDatabase>(cloudDatabaseFile(folder), SqliteOptions{.readOnly = true});
  std::error_code ignored;  // a folder that cannot be made shows up as a file that cannot be opened
  std::filesystem::create_directories(folder, ignored);
  auto database = std::make_unique<SqliteDatabase>(cloudDatabaseFile(folder));
  if (database->ok() && (!database->execute(kSchema) || !database->execute(kRunSchema))) {
    database->closeAfterFailure("creating the cloud tables");
  } else if (database->ok() && !addNicknameKeys(*database)) {
    database->closeAfterFailure("adding nickname keys to the accounts");
  }
  if (database->ok()) seedCompetitionPeriod(*database);
  return database;
}

}  // namespace platform
