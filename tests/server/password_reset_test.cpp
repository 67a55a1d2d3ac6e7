// A lost password and a sign-out through the competition server, on each kind of store, with the
// codes mailed through a local SMTP relay.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <fstream>

#include "platform/cloud/credential_checks.h"
#include "platform/mail/smtp_mailer.h"
#include "platform/remote/http_client.h"
#include "server/expiry_sweeper.h"
#include "server/mail_outbox.h"
#include "tests/server/served_cloud.h"
#include "tests/server/store_kinds.h"
#include "tests/support/smtp_sink.h"

namespace server {
namespace {

using platform::AuthErrorCode;
using testing::Device;
using testing_support::TempFolder;

constexpr const char* kAda = "Adaline@example.org";

// An answer without an error also gives Failure. No expectation here looks for that code, so an
// unexpected success fails the comparison.
platform::AuthErrorCode codeOf(const platform::AuthResult& result) {
  return result.error ? result.error->code : AuthErrorCode::Failure;
}

class PasswordResetServerTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // Checked before anything else, because without a relay the tests would only fail later, while
    // waiting for a code.
    ASSERT_TRUE(sink.running()) << "the SMTP sink (python3 -m aiosmtpd) did not start";
    std::string skip;
    auto store = testing::makeStore(GetParam(), folder.path() / "store", skip);
    if (!store) GTEST_SKIP() << skip;
    // Mail problems are collected instead of failing at once, so a test that waits in vain for a
    // code can print the first of them.
    outbox =
        std::make_unique<MailOutbox>(std::make_unique<platform::SmtpMailer>(
                                         platform::SmtpOptions{sink.url(), "noreply@example.org", "", ""}),
                                     [this](const std::string& problem) { mailProblems.push_back(problem); });
    auto options = testing::ServedCloud::cheapOptions();
    // The service knows nothing of SMTP: it hands each mail to this hook, which passes it on to
    // the outbox.
    options.sendMail = [this](platform::Mail mail) { outbox->post(std::move(mail)); };
    cloud = std::make_unique<testing::ServedCloud>(std::move(store), options);
  }

  // Each name has its own folder beside the store's. A second Device with the same name starts
  // from what the first one left there.
  Device device(const char* name) { return Device(cloud->url(), folder.path() / name); }
  // Turns the callback into a return value: settle() has to run before the return, since the
  // callback writes to a local variable. If no answer came, the result carries a default error, so
  // ok() cannot pass by accident.
  platform::AuthResult askCode(Device& on, const std::string& email) {
    std::optional<platform::AuthResult> answer;
    on.auth().requestPasswordReset(email, [&](const platform::AuthResult& result) { answer = result; });
    on.settle();
    return answer.value_or(platform::AuthResult{std::nullopt, platform::AuthError{}});
  }
  // Works as askCode does, with the same default error when the callback never ran.
  platform::AuthResult reset(Device& on, const std::string& email, const std::string& code,
                             const std::string& password) {
    std::optional<platform::AuthResult> answer;
    on.auth().resetPassword(email, code, password,
                            [&](const platform::AuthResult& result) { answer = result; });
    on.settle();
    return answer.value_or(platform::AuthResult{std::nullopt, platform::AuthError{}});
  }
  // The status of GET /v1/accounts/me with this session secret.
  unsigned accountStatus(const std::string& secret) {
    std::string why;
    // A bare client is used instead of a Device, so a secret can still be tried after its device
    // has given it up.
    platform::HttpClient client(*platform::parseCloudUrl(cloud->url(), why), std::chrono::seconds(5));
    const auto outcome = client.send("GET", "/v1/accounts/me", "", secret);
    // Without a reply the status is 0, which matches neither the 200 nor the 401 the tests expect.
    return outcome.reply ? outcome.reply->status : 0;
  }

  TempFolder folder;
  testing_support::SmtpSink sink;
  // Declared before the outbox, whose callback appends to it, so it is still there while the
  // outbox shuts down. The sink likewise outlives the outbox that mails to it.
  std::vector<std::string> mailProblems;
  std::unique_ptr<MailOutbox> outbox;  // before the server, whose service posts to it
  std::unique_ptr<testing::ServedCloud> cloud;
};

TEST_P(PasswordResetServerTest, AMailedCodeSetsANewPasswordAndSignsInWhileOldSessionsEnd) {
  Device phone = device("phone");
  ASSERT_NO_FATAL_FAILURE(phone.signUp("Adaline"));
  // Copied now, because the session it belongs to is the one the reset has to end.
  const auto oldSecret = *phone.auth().sessionToken();
  Device tablet = device("tablet");

  EXPECT_TRUE(askCode(tablet, "nobody@example.org").ok());  // no account: the same answer, no mail
  ASSERT_TRUE(askCode(tablet, "ADALINE@example.org").ok());
  const auto code = sink.awaitCode(1);
  ASSERT_TRUE(code.has_value()) << (mailProblems.empty() ? "no mail came" : mailProblems.front());
  // The request for the unknown address went out first, so a mail for it would make this count 2.
  EXPECT_EQ(sink.mails().size(), 1u);
  EXPECT_NE(sink.mails()[0].find("To: <Adaline@example.org>"), std::string::npos);  // as the account has it

  // The code is random, so the wrong one is chosen to differ from it: "000000" as a rule, "111111"
  // if the code happens to be "000000".
  const std::string wrong = *code == "000000" ? "111111" : "000000";
  EXPECT_EQ(codeOf(reset(tablet, kAda, wrong, "newpass1")), AuthErrorCode::InvalidResetCode);
  // The right code under another address gets the same refusal as a wrong code, so the answer does
  // not tell whether the account exists.
  EXPECT_EQ(codeOf(reset(tablet, "nobody@example.org", *code, "newpass1")), AuthErrorCode::InvalidResetCode);
  // The wrong try above has not used up the code. A successful reset also signs the tablet in,
  // which the next expectation reads from its current account.
  const auto done = reset(tablet, kAda, *code, "newpass1");
  ASSERT_TRUE(done.ok()) << done.error->message;
  EXPECT_EQ(tablet.auth().currentAccount()->displayName, "Adaline");

  EXPECT_EQ(accountStatus(oldSecret), 401u);
  EXPECT_EQ(codeOf(phone.signIn(kAda, "secret1")), AuthErrorCode::WrongPassword);
  EXPECT_TRUE(phone.signIn(kAda, "newpass1").ok());
  // A code works once: after the successful reset the same digits are refused like any wrong code.
  EXPECT_EQ(codeOf(reset(tablet, kAda, *code, "another1")), AuthErrorCode::InvalidResetCode);
}

TEST_P(PasswordResetServerTest, ACodeHasFiveTriesAndFifteenMinutes) {
  Device phone = device("phone");
  ASSERT_NO_FATAL_FAILURE(phone.signUp("Adaline"));
  ASSERT_TRUE(askCode(phone, kAda).ok());
  const auto code = sink.awaitCode(1);
  ASSERT_TRUE(code.has_value());
  const std::string wrong = *code == "000000" ? "111111" : "000000";
  // The loop stops one short of the limit. With five tries, attempts 1 to 4 are merely wrong and
  // the fifth, below, reports that the tries are used up.
  for (int attempt = 1; attempt < platform::kResetCodeTries; ++attempt)
    EXPECT_EQ(codeOf(reset(phone, kAda, wrong, "newpass1")), AuthErrorCode::InvalidResetCode);
  EXPECT_EQ(codeOf(reset(phone, kAda, wrong, "newpass1")), AuthErrorCode::ResetTriesUsedUp);
  // Even the right code is refused now, so guessing cannot go on after the last try.
  EXPECT_EQ(codeOf(reset(phone, kAda, *code, "newpass1")), AuthErrorCode::ResetTriesUsedUp);

  // A code past its time, as the support desk's would be after fifteen minutes.
  const auto key = platform::emailKey(kAda);
  ASSERT_FALSE(cloud->store().putResetCode(key, platform::resetCodeHash("123456"),
                                           platform::timestampNow() - std::chrono::seconds(1)));
  EXPECT_EQ(codeOf(reset(phone, kAda, "123456", "newpass1")), AuthErrorCode::ExpiredResetCode);
  // A new code replaces the one stored under the same key, along with its spent tries and its
  // expiry, so this reset succeeds where the last one was refused.
  ASSERT_FALSE(cloud->store().putResetCode(key, platform::resetCodeHash("123456"),
                                           platform::timestampNow() + platform::kResetCodeLifetime));
  EXPECT_TRUE(reset(phone, kAda, "123456", "newpass1").ok());
}

TEST_P(PasswordResetServerTest, SignOutRevokesTheSessionOnTheServer) {
  Device phone = device("phone");
  ASSERT_NO_FATAL_FAILURE(phone.signUp("Adaline"));
  // Taken before the sign-out, after which the device has no token left to read.
  const auto secret = *phone.auth().sessionToken();
  ASSERT_TRUE(phone.write("users", "Adaline", testing::userFields("Adaline")).ok());  // the session is cached
  std::optional<platform::AuthResult> answer;
  phone.auth().signOut([&](const platform::AuthResult& result) { answer = result; });
  phone.settle();
  ASSERT_TRUE(answer && answer->ok());
  EXPECT_FALSE(phone.auth().currentAccount().has_value());
  EXPECT_FALSE(phone.auth().sessionToken().has_value());
  // The write above made the server remember the session. A sign-out that only deleted it from the
  // store could still get 200 here.
  EXPECT_EQ(accountStatus(secret), 401u);
  // A new Device on the same folder stands for a restarted app: the sign-out must also have
  // cleared what was saved there.
  EXPECT_FALSE(Device(cloud->url(), folder.path() / "phone").auth().currentAccount().has_value());
}

TEST_P(PasswordResetServerTest, TheSweepDeletesExpiredSessionsAndCodesOnly) {
  Store& store = cloud->store();
  // One moment serves all the expiries, so each entry is clearly past or clearly ahead, however
  // long the steps take.
  const auto now = platform::timestampNow();
  Device phone = device("phone");
  ASSERT_NO_FATAL_FAILURE(phone.signUp("Adaline"));
  const auto id = phone.auth().currentAccount()->id;
  ASSERT_FALSE(store.addSession("expired-session", id, now - std::chrono::hours(1)));
  ASSERT_FALSE(store.putResetCode("old@example.org", "hash", now - std::chrono::seconds(1)));
  ASSERT_FALSE(store.putResetCode("new@example.org", "hash", now + std::chrono::minutes(5)));

  const auto swept = cloud->service().sweepExpired();
  ASSERT_FALSE(swept.error) << *swept.error;
  // The phone's live session is in the same store, so a count of 2 would mean that it was swept as
  // well.
  EXPECT_EQ(swept.sessions, 1u);
  EXPECT_EQ(swept.resetCodes, 1u);
  // The session expired one hour before now, so asking as of two hours before makes it still valid
  // by time. The refusal can then only come from its having been deleted.
  EXPECT_EQ(*store.checkSession("expired-session", now - std::chrono::hours(2)).refusal,
            "the session is not known to the store");
  EXPECT_TRUE(store.takeResetTry("new@example.org").taken.has_value());
  EXPECT_EQ(accountStatus(*phone.auth().sessionToken()), 200u);
}

// What `hubcloud ARGS...` printed, once it has ended.
std::string runHubcloud(const std::vector<std::string>& args, const std::filesystem::path& output) {
  // The strings own the characters that argv points to, so this vector must not change or end
  // before the spawn. The program's own path comes first, as argv[0].
  std::vector<std::string> words = {HUBCLOUD_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  // posix_spawn finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output goes to the file; errors still show up in the test's own output.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, HUBCLOUD_PATH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The file is complete only once the program has ended, so the wait comes before the read.
  if (pid > 0) waitpid(pid, nullptr, 0);
  std::ifstream in(output);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_P(PasswordResetServerTest, TheSupportDesksCodeFromHubcloudSetsANewPassword) {
  Device phone = device("phone");
  ASSERT_NO_FATAL_FAILURE(phone.signUp("Adaline"));
  // The tool opens the very store that the running server uses, so the code it saves there is
  // valid for a reset through the server.
  const auto printed = runHubcloud({"--store", testing::storeAddress(GetParam(), folder.path() / "store"),
                                    "reset-password", "adaline@example.org"},
                                   folder.path() / "hubcloud.out");
  const auto code = testing_support::sixDigitsAfter(printed, "one-time code for Adaline@example.org: ");
  ASSERT_TRUE(code.has_value()) << printed;
  EXPECT_TRUE(reset(phone, kAda, *code, "newpass1").ok());
  // The support desk reads the code out itself, so this way sends no mail even though a relay is
  // set up.
  EXPECT_TRUE(sink.mails().empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, PasswordResetServerTest, ::testing::ValuesIn(testing::kStoreKinds));

TEST(PasswordResetWithoutMailTest, AServerWithoutARelayAsksForTheSupportDesk) {
  TempFolder folder;
  // No sendMail is set in the options here, which is what makes the server answer
  // ResetUnavailable.
  testing::ServedCloud cloud(std::make_unique<SqliteStore>(folder.path() / "store"));
  Device phone(cloud.url(), folder.path() / "phone");
  std::optional<platform::AuthResult> answer;
  phone.auth().requestPasswordReset(kAda, [&](const platform::AuthResult& result) { answer = result; });
  phone.settle();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(codeOf(*answer), AuthErrorCode::ResetUnavailable);
}

TEST(ExpirySweeperTest, SweepsAtOnceAndThenEveryPeriodUntilDestroyed) {
  // Atomic, because the sweeper counts in the background while the test reads.
  std::atomic<int> sweeps{0};
  std::atomic<int> reported{0};
  {
    ExpirySweeper sweeper(
        [&] {
          ++sweeps;
          return platform::SweepResult{};
        },
        [&](const platform::SweepResult&) { ++reported; }, std::chrono::milliseconds(5));
    // The deadline turns a sweeper that never runs into a failed count below instead of an endless
    // loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sweeps < 3 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Read after the block, when the sweeper has been destroyed, so the number is final.
  const int atEnd = sweeps;
  EXPECT_GE(atEnd, 3);
  EXPECT_EQ(reported, atEnd);
  // Four periods of 5 ms: a sweeper still at work would raise the count in that time.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(sweeps, atEnd);
}

}  // namespace
}  // namespace server
