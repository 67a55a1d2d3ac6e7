#include "platform/cloud/account_table.h"

#include <fmt/format.h>
#include <sodium.h>

#include "platform/cloud/credential_checks.h"

namespace platform {

std::string newAccountId() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr std::size_t kLength = 28;
  std::string id(kLength, ' ');
  for (auto& c : id) c = kAlphabet[randombytes_uniform(sizeof(kAlphabet) - 1)];
  return id;
}

namespace {

constexpr const char* kColumns = "id, email, display_name, password_hash";

std::string unavailable(const SqliteDatabase& database) {
  return fmt::format("account store unavailable: {}", database.error());
}

}  // namespace

AccountTable::AccountTable(SqliteDatabase& database)
    : database_(database),
      byEmail_(
          database.prepare(fmt::format("SELECT {} FROM accounts WHERE email_key = ?1", kColumns).c_str())),
      byId_(database.prepare(fmt::format("SELECT {} FROM accounts WHERE id = ?1", kColumns).c_str())),
      insert_(database.prepare(
          "INSERT INTO accounts (id, email, email_key, password_hash, display_name, created_at) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")),
      nameHolder_(database.prepare("SELECT id FROM accounts WHERE display_name = ?2 AND id <> ?1 LIMIT 1")),
      rename_(database.prepare("UPDATE accounts SET display_name = ?2 WHERE id = ?1 RETURNING id")),
      setPassword_(database.prepare("UPDATE accounts SET password_hash = ?2 WHERE id = ?1 RETURNING id")) {}

AccountLookup AccountTable::findByEmail(std::string_view email) {
  if (!database_.ok()) return {std::nullopt, unavailable(database_)};
  auto run = byEmail_.run();
  run.bind(1, std::string_view(emailKey(email)));
  return readOne(run);
}

AccountLookup AccountTable::findById(std::string_view id) {
  if (!database_.ok()) return {std::nullopt, unavailable(database_)};
  auto run = byId_.run();
  run.bind(1, id);
  return readOne(run);
}

AccountLookup AccountTable::readOne(SqliteStatement::Run& run) {
  switch (run.step()) {
    case StepResult::Row:
      return {StoredAccount{std::string(run.columnText(0)), std::string(run.columnText(1)),
                            std::string(run.columnText(2)), std::string(run.columnText(3))},
              std::nullopt};
    case StepResult::Done:
      return {};
    case StepResult::Failed:
      break;
  }
  database_.noteFailure("reading an account");
  return {std::nullopt, database_.error()};
}

std::optional<std::string> AccountTable::insert(const StoredAccount& account, Timestamp createdAt) {
  if (!database_.ok()) return unavailable(database_);
  auto run = insert_.run();
  run.bind(1, std::string_view(account.id))
      .bind(2, std::string_view(account.email))
      .bind(3, std::string_view(emailKey(account.email)))
      .bind(4, std::string_view(account.passwordHash))
      .bind(5, std::string_view(account.displayName))
      .bind(6, std::int64_t{createdAt.time_since_epoch().count()});
  if (run.step() == StepResult::Done) return std::nullopt;
  database_.noteFailure("creating an account");
  return database_.error();
}

std::optional<std::string> AccountTable::setDisplayName(std::string_view id, std::string_view displayName) {
  if (!database_.ok()) return unavailable(database_);
  if (!displayName.empty()) {
    auto holder = nameHolder_.run();
    holder.bind(1, id).bind(2, displayName);
    switch (holder.step()) {
      case StepResult::Row:
        return "the display name belongs to another account";
      case StepResult::Done:
        break;
      case StepResult::Failed:
        database_.noteFailure("checking the display name");
        return database_.error();
    }
  }
  auto run = rename_.run();
  run.bind(1, id).bind(2, displayName);
  switch (run.step()) {
    case StepResult::Row:
      return std::nullopt;
    case StepResult::Done:
      return "the signed-in account no longer exists";
    case StepResult::Failed:
      break;
  }
  database_.noteFailure("setting the display name");
  return database_.error();
}

std::optional<std::string> AccountTable::setPasswordHash(std::string_view id, std::string_view passwordHash) {
  if (!database_.ok()) return unavailable(database_);
  auto run = setPassword_.run();
  run.bind(1, id).bind(2, passwordHash);
  switch (run.step()) {
    case StepResult::Row:
      if (run.step() == StepResult::Done) return std::nullopt;
      break;
    case StepResult::Done:
      return "the account no longer exists";
    case StepResult::Failed:
      break;
  }
  database_.noteFailure("setting a new password");
  return database_.error();
}

}  // namespace platform
