// The local cloud's lost-password codes, sign-out and sweep of expired rows.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/local_auth.h"
#include "platform/cloud/session_table.h"
#include "platform/mail/folder_mailer.h"
#include "tests/support/smtp_sink.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

constexpr const char* kAda = "ada@example.org";

// Plays several devices against one cloud. Each device name has its own LocalAuth and its own
// folder, while the cloud folder, queue and log are shared, so a session ended through one device
// can be observed from another. The request helpers go through await(), which turns a callback
// answer into a return value.
class PasswordResetTest : public ::testing::Test {
 protected:
  PasswordResetTest() { log.setEcho(false); }

  std::filesystem::path cloudFolder() const { return folder.path() / "cloud"; }
  std::filesystem::path mailFolder() const { return cloudFolder() / "mail"; }

  // Builds the service the first time a device name is used and returns the same one afterwards.
  // The reference is good until restart(), which destroys every service. Since building one starts
  // the cloud, a bare auth() call is enough to trigger start-up work.
  LocalAuth& auth(const char* device = "device") {
    auto& slot = devices_[device];
    if (!slot)
      slot = std::make_unique<LocalAuth>(
          LocalAuthOptions{cloudFolder(), folder.path() / device, std::chrono::milliseconds(0),
                           PasswordHashCost::cheapest()},
          queue, log, std::make_shared<FolderMailer>(mailFolder()));
    return *slot;
  }
  // Drops the services but leaves the folders, so the next auth() has to recover its state from
  // disk.
  void restart() { devices_.clear(); }

  // Starts the request, flushes the service and then drains the queue, in that order, so that an
  // answer posted during the flush is delivered before it is read. The callback writes to a local
  // variable and must therefore run before this returns. With no answer, the test is marked failed
  // and the caller gets a Failure result rather than an empty optional.
  template <typename Request>
  AuthResult await(LocalAuth& service, Request request) {
    std::optional<AuthResult> answer;
    request([&](const AuthResult& result) { answer = result; });
    service.flush();
    queue.drain();
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(AuthResult{std::nullopt, AuthError{AuthErrorCode::Failure, "no answer"}});
  }
  AuthResult create(const std::string& email, const std::string& password, const char* device = "device") {
    auto& service = auth(device);
    return await(service,
                 [&](AuthCallback done) { service.createAccount(email, password, std::move(done)); });
  }
  AuthResult signIn(const std::string& email, const std::string& password, const char* device = "device") {
    auto& service = auth(device);
    return await(service, [&](AuthCallback done) { service.signIn(email, password, std::move(done)); });
  }
  AuthResult askCode(const std::string& email) {
    return await(auth(), [&](AuthCallback done) { auth().requestPasswordReset(email, std::move(done)); });
  }
  AuthResult reset(const std::string& email, const std::string& code, const std::string& password) {
    return await(auth(),
                 [&](AuthCallback done) { auth().resetPassword(email, code, password, std::move(done)); });
  }
  AuthResult signOut() {
    return await(auth(), [&](AuthCallback done) { auth().signOut(std::move(done)); });
  }

  // The error code overload turns a mail folder that does not exist yet into an empty list instead
  // of an exception. Directory order is unspecified, hence the sort. newestCode() takes the last
  // text, so it relies on file names sorting in the order the mails were written.
  std::vector<std::string> mails() const {
    std::vector<std::string> texts;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(mailFolder(), ec))
      files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      std::ifstream in(file);
      texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return texts;
  }
  // Gives an empty string both when there is no mail and when the last mail has no six digits
  // after the marker, so a test can check the size.
  std::string newestCode() const {
    const auto all = mails();
    if (all.empty()) return "";
    return testing_support::sixDigitsAfter(all.back(), "kodun: ").value_or("");
  }
  // Reads through a connection of its own, so it sees what is stored and not what a service
  // remembers. A query without a row gives -1, which cannot be mistaken for a real count of 0.
  std::int64_t count(const char* sql) {
    auto database = openCloudDatabase(cloudFolder());
    auto statement = database->prepare(sql);
    auto run = statement.run();
    return run.step() == StepResult::Row ? run.columnInt(0) : -1;
  }
  void execute(const char* sql) {
    auto database = openCloudDatabase(cloudFolder());
    // A failed ASSERT leaves this helper but not the test that called it, which runs on with the
    // failure recorded.
    ASSERT_TRUE(database->execute(sql));
  }

  testing_support::TempFolder folder;
  base::MainQueue queue;
  base::Log log;

 private:
  // Declared last so that it is destroyed first: the services were given the queue and the log and
  // must be gone before those are.
  std::map<std::string, std::unique_ptr<LocalAuth>> devices_;
};

// A successful result also maps to Failure, so a test expecting a specific refusal such as
// WrongPassword still fails when the call unexpectedly succeeds.
AuthErrorCode codeOf(const AuthResult& result) {
  return result.error ? result.error->code : AuthErrorCode::Failure;
}

TEST_F(PasswordResetTest, EveryAddressGetsTheSameAnswerButOnlyAnAccountGetsMailAndOnlyAHashIsKept) {
  ASSERT_TRUE(create(kAda, "secret1").ok());
  // The capitals differ from the stored address on purpose. The mail must still go to the
  // account's own spelling.
  const auto known = askCode("ADA@example.org");
  const auto unknown = askCode("nobody@example.org");
  EXPECT_TRUE(known.ok());
  EXPECT_TRUE(unknown.ok());
  EXPECT_EQ(known.account, unknown.account);
  ASSERT_EQ(mails().size(), 1u);
  EXPECT_NE(mails()[0].find("To: ada@example.org"), std::string::npos);
  const auto code = newestCode();
  ASSERT_EQ(code.size(), 6u);
  // Both addresses leave a row, with or without an account, although only one mail was written.
  EXPECT_EQ(count("SELECT count(*) FROM reset_codes"), 2);
  const std::string contains = "SELECT count(*) FROM reset_codes WHERE code_hash LIKE '%" + code + "%'";
  EXPECT_EQ(count(contains.c_str()), 0);

  EXPECT_EQ(codeOf(askCode("")), AuthErrorCode::MissingEmail);
  EXPECT_EQ(codeOf(askCode("not-an-address")), AuthErrorCode::InvalidEmail);
}

TEST_F(PasswordResetTest, FiveWrongTriesUseACodeUpAndAnExpiredCodeIsRefused) {
  ASSERT_TRUE(create(kAda, "secret1").ok());
  ASSERT_TRUE(askCode(kAda).ok());
  const auto code = newestCode();
  // Must differ from the real code whatever it is: a real 000000 makes the wrong one 111111.
  const std::string wrong = code == "000000" ? "111111" : "000000";
  // A password too weak takes no try.
  EXPECT_EQ(codeOf(reset(kAda, code, "abc")), AuthErrorCode::WeakPassword);
  // Uses all tries but one. With a limit of 5 the loop makes 4 attempts that are answered as a
  // wrong code, and the fifth, below it, reports that the tries are used up. After that even the
  // right code is refused.
  for (int attempt = 1; attempt < kResetCodeTries; ++attempt)
    EXPECT_EQ(codeOf(reset(kAda, wrong, "newpass1")), AuthErrorCode::InvalidResetCode) << attempt;
  EXPECT_EQ(codeOf(reset(kAda, wrong, "newpass1")), AuthErrorCode::ResetTriesUsedUp);
  EXPECT_EQ(codeOf(reset(kAda, code, "newpass1")), AuthErrorCode::ResetTriesUsedUp);

  // A new request replaces the exhausted code, so the next refusal can be for expiry and not for
  // used-up tries.
  ASSERT_TRUE(askCode(kAda).ok());
  // Moves the expiry into the past directly, so the test need not wait for it.
  execute("UPDATE reset_codes SET expires_at = 0");
  EXPECT_EQ(codeOf(reset(kAda, newestCode(), "newpass1")), AuthErrorCode::ExpiredResetCode);
  // An address without an account answers a code as a wrong code.
  ASSERT_TRUE(askCode("nobody@example.org").ok());
  EXPECT_EQ(codeOf(reset("nobody@example.org", code, "newpass1")), AuthErrorCode::InvalidResetCode);
  // None of the refused resets may have touched the password.
  EXPECT_TRUE(signIn(kAda, "secret1").ok());
}

TEST_F(PasswordResetTest, TheRightCodeSetsThePasswordSignsInOnceAndEndsEveryOtherSession) {
  // The account is created on the phone, which leaves one session for the reset on the default
  // device to end.
  ASSERT_TRUE(create(kAda, "secret1", "phone").ok());
  ASSERT_TRUE(askCode(kAda).ok());
  const auto code = newestCode();
  const auto done = reset(kAda, code, "newpass1");
  ASSERT_TRUE(done.ok());
  EXPECT_EQ(done.account->email, kAda);
  EXPECT_EQ(auth().currentAccount(), done.account);
  EXPECT_EQ(count("SELECT count(*) FROM sessions"), 1);  // the phone's session ended

  EXPECT_EQ(codeOf(signIn(kAda, "secret1", "tablet")), AuthErrorCode::WrongPassword);
  EXPECT_TRUE(signIn(kAda, "newpass1", "tablet").ok());
  EXPECT_EQ(codeOf(reset(kAda, code, "another1")), AuthErrorCode::InvalidResetCode);  // used once only
  restart();
  // After the restart the phone has its own stored session to go by, and the cloud no longer
  // accepts it.
  EXPECT_FALSE(auth("phone").currentAccount().has_value());
}

TEST_F(PasswordResetTest, SignOutEndsTheSessionInTheCloudAndOnTheDevice) {
  ASSERT_TRUE(create(kAda, "secret1").ok());
  // Copied before signing out, because the service gives up its token and the check below needs
  // the old one.
  const auto token = *auth().sessionToken();
  ASSERT_TRUE(signOut().ok());
  EXPECT_FALSE(auth().currentAccount().has_value());
  EXPECT_FALSE(auth().sessionToken().has_value());
  EXPECT_EQ(count("SELECT count(*) FROM sessions"), 0);
  {
    // Presents the old token to the session table directly, which shows that the cloud itself
    // refuses it and that the device did not merely forget it.
    auto database = openCloudDatabase(cloudFolder());
    SessionTable sessions(*database);
    EXPECT_TRUE(sessions.verify(token, timestampNow(), false).refusal.has_value());
  }
  restart();
  EXPECT_FALSE(auth().currentAccount().has_value());
  EXPECT_TRUE(signOut().ok());  // signed out already: nothing to end
}

TEST_F(PasswordResetTest, StartingTheCloudSweepsExpiredSessionsAndCodes) {
  ASSERT_TRUE(create(kAda, "secret1").ok());
  ASSERT_TRUE(askCode(kAda).ok());
  // The services are closed before the old rows go in, so that the next start is the one that
  // finds them.
  restart();
  execute(
      "INSERT INTO sessions VALUES ('old-1', 'x', 1), ('old-2', 'x', 2);"
      "INSERT INTO reset_codes VALUES ('old@example.org', 'h', 3, 5)");
  // Starting the service does the sweep. Three sessions shrink to one and two codes to one, and
  // the survivors are the live ones made above.
  auth();
  EXPECT_EQ(count("SELECT count(*) FROM sessions"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM reset_codes"), 1);
  EXPECT_TRUE(auth().currentAccount().has_value());
}

}  // namespace
}  // namespace platform
