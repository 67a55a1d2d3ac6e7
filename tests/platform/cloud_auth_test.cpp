/*
 * Checks local account creation, sign-in, nicknames and device sessions, both through the answers
 * callers get and through what ends up on disk. A request is finished by flush(), but its callback
 * runs, and the current account changes, only when the queue is drained. The fixture's cloud
 * folder, device folder, queue, log and hash cost are shared by the helpers, and restart() stands
 * for a new run of the app over the same folders. Where stored data matters, a test opens the
 * cloud database itself to read or alter rows, then looks at how the account service responds.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/password_hash.h"
#include "platform/cloud/session_file.h"
#include "platform/cloud/session_token.h"
#include "tests/platform/cloud_fixture.h"

namespace platform {
namespace {

using testing::LocalCloudTest;

class AuthTest : public LocalCloudTest {};

// Binary mode keeps the bytes exactly as stored, so a search for a secret in database pages is
// reliable. A file that cannot be opened gives an empty string, in which no search finds anything.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

TEST_F(AuthTest, EachErrorCodeComesFromItsOwnCause) {
  ASSERT_TRUE(createAccount("taken@example.org", "secret1").ok());
  struct Case {
    bool create;  // else sign in
    const char* email;
    const char* password;
    int code;
  };
  // The rows also fix which check wins. An empty e-mail with an empty password gives 37, not 38.
  // Password length counts characters, so the five Turkish letters give 23 although their ten
  // bytes would pass a limit of six.
  const Case cases[] = {
      {true, "", "secret1", 37},
      {true, "", "", 37},  // the missing e-mail is reported first
      {true, "new@example.org", "", 38},
      {true, "not-an-address", "secret1", 11},
      {true, "two@@example.org", "secret1", 11},
      {true, "space in@example.org", "secret1", 11},
      {true, "nodot@localhost", "secret1", 11},
      {true, "new@example.org", "12345", 23},
      {true, "new@example.org", "ğüşıİ", 23},  // five characters, ten bytes
      {true, "taken@example.org", "secret1", 8},
      {true, "TAKEN@Example.org", "another1", 8},  // one mailbox, whatever the case
      {false, "", "secret1", 37},
      {false, "taken@example.org", "", 38},
      {false, "not-an-address", "secret1", 11},
      {false, "nobody@example.org", "secret1", 14},
      {false, "taken@example.org", "secret2", 12},
  };
  for (const auto& c : cases) {
    const auto result = c.create ? createAccount(c.email, c.password) : signIn(c.email, c.password);
    // This has to stop the test, since the next lines dereference the error.
    ASSERT_FALSE(result.ok()) << c.email;
    EXPECT_EQ(result.error->number(), c.code) << (c.create ? "create " : "sign in ") << c.email;
    EXPECT_FALSE(result.error->message.empty());
  }
  // A six-character password is enough, and a short one was not stored.
  EXPECT_TRUE(createAccount("new@example.org", "123456").ok());
  // Code 12 is the wrong-password answer. Had the account not existed, the same request would have
  // given 14.
  EXPECT_EQ(signIn("new@example.org", "12345").error->number(), 12);
}

TEST_F(AuthTest, CreatingSigningInAndNamingUpdateTheCurrentAccountWhenDelivered) {
  EXPECT_FALSE(auth().currentAccount().has_value());
  std::optional<AuthResult> created;
  // The callback captures a local by reference, so the queue must be drained before the test
  // returns.
  auth().createAccount("ada@example.org", "secret1", [&](const AuthResult& result) { created = result; });
  auth().flush();
  EXPECT_FALSE(auth().currentAccount().has_value());  // not before the answer is delivered
  queue.drain();
  ASSERT_TRUE(created && created->ok());
  // Both sides are optional accounts, so this compares every field the account's equality covers,
  // not just the id.
  EXPECT_EQ(auth().currentAccount(), created->account);
  EXPECT_EQ(created->account->email, "ada@example.org");
  EXPECT_EQ(created->account->displayName, "");

  const auto named = setDisplayName("Adaline");
  ASSERT_TRUE(named.ok());
  EXPECT_EQ(auth().currentAccount()->displayName, "Adaline");

  // Creating an account also signs it in, replacing Adaline without a sign-out in between.
  ASSERT_TRUE(createAccount("bob@example.org", "secret1").ok());
  EXPECT_EQ(auth().currentAccount()->email, "bob@example.org");
  // The e-mail is matched without regard to letter case, and the id shows that the first account
  // was found rather than a new one made.
  const auto back = signIn("ADA@example.org", "secret1");
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.account->id, created->account->id);
  EXPECT_EQ(back.account->displayName, "Adaline");
  EXPECT_EQ(back.account->email, "ada@example.org");  // as it was registered
  EXPECT_EQ(auth().currentAccount(), back.account);

  // A failed sign-in leaves the signed-in account as it was.
  EXPECT_FALSE(signIn("bob@example.org", "wrong-one").ok());
  EXPECT_EQ(auth().currentAccount(), back.account);
}

// Nothing has signed in yet, so there is no account to name and the request ends in a general
// failure.
TEST_F(AuthTest, NamingNeedsASignedInAccount) {
  const auto result = setDisplayName("Adaline");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error->code, AuthErrorCode::Failure);
}

// A display name is the id of the player's documents, so it follows the nickname rules.
TEST_F(AuthTest, DisplayNamesFollowTheNicknameRules) {
  // The name is a std::string because one case contains a NUL byte; a plain C string would end at
  // "Ada" and lose the part under test.
  struct Case {
    std::string name;
    bool accepted;
  };
  // The upper limit is 16 characters: 16 letters pass and 17 do not. At the lower end "abc" is
  // refused, while "Çağrı" passes with five characters.
  const Case cases[] = {
      {"x/yz", false},
      {std::string("Ada\0x", 5), false},
      {std::string(100'000, 'a'), false},
      {"abc", false},
      {std::string(17, 'a'), false},
      {"", false},
      {"..", false},
      {"Çağrı", true},
      {std::string(16, 'a'), true},
      {"Adaline", true},
  };
  int player = 0;
  for (const auto& c : cases) {
    // Each name needs a fresh account, because a nickname can be set only once. With a shared
    // account, the first accepted name would make every different name after it fail for the wrong
    // reason.
    ASSERT_TRUE(createAccount(fmt::format("player{}@example.org", ++player), "secret1").ok());
    const auto result = setDisplayName(c.name);
    // The cut to 20 bytes keeps a failure message readable for the name of 100,000 letters.
    EXPECT_EQ(result.ok(), c.accepted) << c.name.substr(0, 20);
    EXPECT_EQ(auth().currentAccount()->displayName, c.accepted ? c.name : "") << c.name.substr(0, 20);
  }
}

// The nickname is set once, at sign-up: the account's documents are named by it for good.
TEST_F(AuthTest, ANicknameOnceSetIsNeverChanged) {
  ASSERT_TRUE(createAccount("ada@example.org", "secret1").ok());
  ASSERT_TRUE(setDisplayName("Adaline").ok());
  EXPECT_TRUE(setDisplayName("Adaline").ok()) << "the same name again changes nothing";
  const auto renamed = setDisplayName("Adele");
  ASSERT_FALSE(renamed.ok());
  EXPECT_NE(renamed.error->message.find("set once"), std::string::npos) << renamed.error->message;
  EXPECT_EQ(auth().currentAccount()->displayName, "Adaline");
  // Signing in again fetches the account anew, which shows that the refused name did not reach the
  // stored account either.
  ASSERT_TRUE(signIn("ada@example.org", "secret1").ok());
  EXPECT_EQ(auth().currentAccount()->displayName, "Adaline");
}

TEST_F(AuthTest, AccountIdsAreRandomAndDistinct) {
  const auto first = createAccount("a@example.org", "secret1");
  const auto second = createAccount("b@example.org", "secret1");
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first.account->id.size(), 28u);
  EXPECT_NE(first.account->id, second.account->id);
}

TEST_F(AuthTest, TheSignedInAccountSurvivesARestartOfTheApp) {
  signUp("Adaline");
  const auto signedIn = auth().currentAccount();
  restart();
  EXPECT_EQ(auth().currentAccount(), signedIn);

  // The session is this device's: another device with the same cloud is signed out.
  LocalAuthOptions otherDevice = authOptions();
  // Only the device folder differs; the cloud folder stays the same, so the missing session is the
  // sole reason for being signed out.
  otherDevice.deviceFolder = folder.path() / "other-device";
  LocalAuth other(otherDevice, queue, log);
  EXPECT_FALSE(other.currentAccount().has_value());
}

// The device keeps a random secret; the cloud only its hash, with an expiry renewed on use.
TEST_F(AuthTest, ASessionIsARandomSecretTheCloudKeepsOnlyAsAHash) {
  signUp("Adaline");
  const auto token = SessionFile(deviceFolder()).load();
  ASSERT_TRUE(token.has_value());
  EXPECT_EQ(token->size(), 64u);
  EXPECT_EQ(auth().sessionToken(), token);
  const auto account = auth().currentAccount();
  // The token must not give away whose session it is.
  EXPECT_EQ(token->find(account->id), std::string::npos);

  auto database = openCloudDatabase(cloudFolder());
  // Looks a session up by its hash and returns the owner and expiry. The pair owns its string, so
  // it stays valid after the statement is gone.
  const auto sessionOf = [&](std::string_view hash) {
    auto select = database->prepare("SELECT account_id, expires_at FROM sessions WHERE token_hash = ?1");
    auto run = select.run();
    run.bind(1, hash);
    EXPECT_EQ(run.step(), StepResult::Row);
    return std::pair(std::string(run.columnText(0)), run.columnInt(1));
  };
  // Hashing the device's token has to lead to its row; a table holding the token itself would give
  // no match.
  const auto [owner, expiry] = sessionOf(sessionTokenHash(*token));
  EXPECT_EQ(owner, account->id);
  const auto lifetime = std::chrono::duration_cast<std::chrono::microseconds>(kSessionLifetime).count();
  // Both values are in microseconds, so 60e6 allows one minute for the time that passed between
  // sign-up and this check.
  EXPECT_NEAR(static_cast<double>(expiry - timestampNow().time_since_epoch().count()), lifetime, 60e6);
  // SQLite's write-ahead log can hold recent commits that are not yet in the main file, so both
  // are searched. A missing log reads as empty.
  for (const char* suffix : {"", "-wal"}) {
    const auto file = cloudDatabaseFile(cloudFolder()).string() + suffix;
    EXPECT_EQ(readFile(file).find(*token), std::string::npos) << file;
  }

  // Two sign-ins are two sessions.
  restart();
  ASSERT_TRUE(signIn("Adaline@example.org", "secret1").ok());
  EXPECT_NE(auth().sessionToken(), token);
}

TEST_F(AuthTest, AnExpiredSessionSignsTheDeviceOutWithOneLine) {
  signUp("Adaline");
  restart();
  {
    // Zero is the epoch, long past on any clock. The change is made after restart() and before the
    // new run is first asked for its account, and the block releases the database handle in
    // between.
    auto database = openCloudDatabase(cloudFolder());
    ASSERT_TRUE(database->execute("UPDATE sessions SET expires_at = 0"));
  }
  EXPECT_FALSE(auth().currentAccount().has_value());
  EXPECT_FALSE(auth().sessionToken().has_value());
  EXPECT_TRUE(log.contains("the session has expired"));
  // The device's file is cleared too, so the next start does not present the dead session again.
  EXPECT_FALSE(SessionFile(deviceFolder()).load().has_value());
}

TEST_F(AuthTest, ASessionForAMissingAccountIsDropped) {
  // save() returns an optional error, so no value means the file was written. The text matches no
  // session in this fresh cloud.
  ASSERT_FALSE(SessionFile(deviceFolder()).save("no-such-account").has_value());
  EXPECT_FALSE(auth().currentAccount().has_value());
  EXPECT_FALSE(SessionFile(deviceFolder()).load().has_value());
}

TEST_F(AuthTest, ThePasswordIsKeptOnlyAsAnArgon2idHash) {
  // An unusual password, so that finding it in a file could not be a coincidence.
  const std::string password = "Pa55word-unique";
  ASSERT_TRUE(createAccount("ada@example.org", password).ok());
  restart();

  auto database = openCloudDatabase(cloudFolder());
  auto select = database->prepare("SELECT password_hash FROM accounts");
  auto run = select.run();
  ASSERT_EQ(run.step(), StepResult::Row);
  const std::string hash(run.columnText(0));
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  EXPECT_EQ(hash.find(password), std::string::npos);

  const auto session = readFile(SessionFile(deviceFolder()).path());
  EXPECT_FALSE(session.empty());
  EXPECT_EQ(session.find(password), std::string::npos);
  EXPECT_EQ(session.find("ada@example.org"), std::string::npos);  // the session's secret only
  EXPECT_FALSE(log.contains(password));
  // Walks everything under the test's folder, so database side files and device files are covered
  // without naming them.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(readFile(entry.path()).find(password), std::string::npos) << entry.path();
  }
}

// Reads the first row without a filter, so it suits only a cloud with a single account. No row
// gives an empty string.
std::string storedHash(const std::filesystem::path& cloudFolder) {
  auto database = openCloudDatabase(cloudFolder);
  auto select = database->prepare("SELECT password_hash FROM accounts");
  auto run = select.run();
  return run.step() == StepResult::Row ? std::string(run.columnText(0)) : "";
}

TEST_F(AuthTest, ARightSignInAtAHigherCostStoresAHashOfThatCost) {
  ASSERT_TRUE(createAccount("ada@example.org", "secret1").ok());
  restart();
  const auto before = storedHash(cloudFolder());
  // Raises both limits above the cost the first hash was made with.
  hashCost = {PasswordHashCost::cheapest().opsLimit + 1, PasswordHashCost::cheapest().memLimit * 2};
  // A precondition: if the old hash already met the new cost, the checks below would prove
  // nothing.
  ASSERT_TRUE(needsRehash(before, hashCost));

  EXPECT_FALSE(signIn("ada@example.org", "wrong-one").ok());
  EXPECT_EQ(storedHash(cloudFolder()), before) << "a wrong password renews nothing";
  // A new hash can be made only from the plain password, which is known to be right only at a
  // successful sign-in.
  ASSERT_TRUE(signIn("ada@example.org", "secret1").ok());
  const auto after = storedHash(cloudFolder());
  EXPECT_FALSE(needsRehash(after, hashCost)) << after;
  EXPECT_TRUE(verifyPassword(after, "secret1"));

  restart();
  EXPECT_TRUE(signIn("ada@example.org", "secret1").ok()) << "the renewed hash signs in";
  EXPECT_EQ(storedHash(cloudFolder()), after) << "a hash of the current cost is kept as it is";
}

TEST_F(AuthTest, AnUnusableCloudFileFailsEveryRequestWithACode) {
  { std::ofstream(folder.path() / "blocked") << "x"; }
  LocalAuthOptions options = authOptions();
  // A regular file stands where the folder should be, so no database can be created beneath it.
  options.cloudFolder = folder.path() / "blocked";
  LocalAuth broken(options, queue, log);
  std::optional<AuthResult> answer;
  broken.signIn("ada@example.org", "secret1", [&](const AuthResult& result) { answer = result; });
  broken.flush();
  queue.drain();
  // The request must still be answered, with an error, rather than leave its caller waiting.
  ASSERT_TRUE(answer && !answer->ok());
  EXPECT_EQ(answer->error->code, AuthErrorCode::Failure);
  EXPECT_TRUE(log.contains("accounts unavailable"));
}

}  // namespace
}  // namespace platform
