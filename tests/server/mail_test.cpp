// Mail through an SMTP relay: what the relay receives, what is refused before anything is sent,
// and how a failure is told.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/mail/smtp_mailer.h"
#include "server/mail_outbox.h"
#include "tests/support/smtp_sink.h"

namespace server {
namespace {

using platform::SmtpOptions;

TEST(SmtpMailerTest, TheRelayReceivesTheMailWithItsTurkishTextIntact) {
  testing_support::SmtpSink sink;
  ASSERT_TRUE(sink.running());
  platform::SmtpMailer mailer(SmtpOptions{sink.url(), "noreply@example.org", "", ""});
  // send answers with an optional error, so an empty result is the success asserted here.
  ASSERT_FALSE(mailer.send(platform::passwordResetMail("ada@example.org", "042917")));
  // Fatal on purpose: front() on the next line needs at least one received mail.
  ASSERT_EQ(sink.awaitCode(1), "042917");
  const auto mail = sink.mails().front();
  EXPECT_NE(mail.find("From: <noreply@example.org>"), std::string::npos);
  EXPECT_NE(mail.find("To: <ada@example.org>"), std::string::npos);
  // Headers carry ASCII, so a subject with Turkish letters travels as a base64 encoded word, of
  // which just the prefix is checked. The body is searched for its plain UTF-8 text.
  EXPECT_NE(mail.find("Subject: =?UTF-8?B?"), std::string::npos);
  EXPECT_NE(mail.find("Yeni şifreni belirlemek için"), std::string::npos);
}

TEST(SmtpMailerTest, APasswordIsNeverSentWithoutTls) {
  testing_support::SmtpSink sink;  // offers no STARTTLS
  ASSERT_TRUE(sink.running());
  platform::SmtpMailer mailer(SmtpOptions{sink.url(), "noreply@example.org", "relay-user", "Relay-Secret-9"});
  // The options hold a user and a password but the relay cannot encrypt, so send must fail. The
  // error may not quote the password, and the empty sink shows that the mail was not sent without
  // the login instead.
  const auto error = mailer.send(platform::passwordResetMail("ada@example.org", "042917"));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->find("Relay-Secret-9"), std::string::npos);
  EXPECT_TRUE(sink.mails().empty());
}

TEST(SmtpMailerTest, SettingsThatCannotSendAreRefusedBeforeAnythingIsSent) {
  struct Case {
    SmtpOptions options;
    // Matched as a substring, so the rest of the wording may change freely.
    const char* problem;  // part of the answer, or null when the settings are sound
  };
  const Case cases[] = {
      {{"smtp://127.0.0.1:2525", "noreply@example.org", "", ""}, nullptr},
      {{"smtps://mail.example.org:465", "noreply@example.org", "user", "pw"}, nullptr},
      {{"http://mail.example.org", "noreply@example.org", "", ""}, "smtp:// or smtps://"},
      {{"smtp://", "noreply@example.org", "", ""}, "names no host"},
      {{"smtps://user:pw@mail.example.org", "noreply@example.org", "", ""}, "must not hold a user"},
      {{"smtp://mail.example.org", "noreply", "", ""}, "the sender is not an e-mail address"},
      {{"smtp://mail.example.org", "noreply@example.org", "user", ""}, "needs a password"},
  };
  for (const auto& c : cases) {
    const auto problem = platform::checkSmtpOptions(c.options);
    if (!c.problem) {
      // The message is evaluated only when the expectation fails, which is when problem holds a
      // value to dereference.
      EXPECT_FALSE(problem) << c.options.url << ": " << *problem;
      continue;
    }
    ASSERT_TRUE(problem) << c.options.url;
    EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
  }
}

TEST(MailOutboxTest, AMailTheRelayCannotTakeIsReportedWithTheAddressMasked) {
  // These outlive the outbox, whose callback refers to them.
  std::mutex mutex;
  std::condition_variable reported;
  std::vector<std::string> reports;
  {
    // Port 9 on loopback: nothing listens there, so the connection is refused at once.
    MailOutbox outbox(std::make_unique<platform::SmtpMailer>(SmtpOptions{
                          "smtp://127.0.0.1:9", "noreply@example.org", "", "", std::chrono::seconds(2)}),
                      [&](const std::string& problem) {
                        std::lock_guard lock(mutex);
                        reports.push_back(problem);
                        reported.notify_one();
                      });
    outbox.post(platform::passwordResetMail("adaline@example.org", "042917"));
    // Declared after the outbox, so it is released first at the closing brace, and a late callback
    // can still take the mutex.
    std::unique_lock lock(mutex);
    // The predicate covers a report that came before the wait began. A timeout is not checked
    // here: it shows as zero reports below.
    reported.wait_for(lock, std::chrono::seconds(5), [&] { return !reports.empty(); });
  }
  ASSERT_EQ(reports.size(), 1u);
  // Only the first letter and the domain of the address may appear, and the reset code not at all.
  EXPECT_NE(reports[0].find("a***@example.org"), std::string::npos) << reports[0];
  EXPECT_EQ(reports[0].find("adaline"), std::string::npos);
  EXPECT_EQ(reports[0].find("042917"), std::string::npos);
}

}  // namespace
}  // namespace server
