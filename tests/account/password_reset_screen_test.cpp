// "Şifremi Unuttum" on the sign-in screen, with the code read from a local SMTP relay, and the
// sign-out that follows.

#include <gtest/gtest.h>

#include "account/sign_out.h"
#include "platform/cloud/cloud_database.h"
#include "platform/mail/smtp_mailer.h"
#include "tests/account/account_process.h"
#include "tests/support/smtp_sink.h"

namespace account::test {
namespace {

constexpr const char* kEmail = "kartal@example.org";

// Registers the account from another device, then opens the reset form on a new phone, so a test
// starts at the e-mail field. The order in SetUp matters: the mailer takes its address from the
// running sink, and the app takes the mailer when it is built.
class PasswordResetScreenTest : public AccountTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sink.running()) << "the SMTP sink (python3 -m aiosmtpd) did not start";
    ASSERT_NO_FATAL_FAILURE(registerElsewhere("Kartal", kEmail));
    auto mailer = std::make_shared<platform::SmtpMailer>(
        platform::SmtpOptions{sink.url(), "noreply@example.org", "", ""});
    app = std::make_unique<AppProcess>(cloudFolder(), folder.path() / "new-phone", config, ProcessOptions{},
                                       mailer);
    // A best from before the sign-in, which the sign-out test expects to find unchanged.
    app->runtime.settings().setInt("Lanedash_Highscore", 55);
    app->launch();
    ASSERT_TRUE(app->harness.press("ToLoginAreaButton"));
    ASSERT_TRUE(app->harness.press("ForgotPasswordButton"));
  }

  // Requests a code through the form and returns the one mailed. mailsBefore is how many mails
  // earlier requests have produced, so the wait is for the next one and not for an old code: 0 for
  // a test's first request, 1 for its second. Without a mail the result is empty.
  std::string askCode(std::size_t mailsBefore) {
    EXPECT_TRUE(app->harness.type("ResetEmailField", kEmail));
    EXPECT_TRUE(app->harness.press("SendResetCodeButton"));
    app->settle();
    EXPECT_EQ(status(), "Bu adresle bir hesabın varsa kodu e-postana gönderdik");
    return sink.awaitCode(mailsBefore + 1).value_or("");
  }
  // A failed ASSERT here leaves only this helper; the test that called it goes on.
  void tryCode(const std::string& code, const std::string& password = "Yeni-sifre9") {
    ASSERT_TRUE(app->harness.type("ResetCodeField", code));
    ASSERT_TRUE(app->harness.type("ResetPasswordField", password));
    ASSERT_TRUE(app->harness.press("ResetPasswordButton"));
    app->settle();
  }
  std::string status() { return app->form().statusResetText->text; }

  testing_support::SmtpSink sink;
  std::unique_ptr<AppProcess> app;
};

TEST_F(PasswordResetScreenTest, WrongExpiredAndUsedUpCodesAreRefusedAndTheRightOneSignsIn) {
  const std::string first = askCode(0);
  ASSERT_EQ(first.size(), 6u);
  // Gives a code certain to differ from the real one: "000000", or "111111" if the real code
  // happens to be "000000".
  const auto wrongFor = [](const std::string& code) { return code == "000000" ? "111111" : "000000"; };

  tryCode(wrongFor(first));
  EXPECT_EQ(status(), "Kod Yanlış");
  {
    auto database = platform::openCloudDatabase(cloudFolder());
    // Moves the expiry into the past instead of waiting for it. The block closes this second
    // connection before the app tries the code.
    ASSERT_TRUE(database->execute("UPDATE reset_codes SET expires_at = 0"));
  }
  tryCode(first);
  EXPECT_EQ(status(), "Kodun Süresi Doldu, Yeni Kod İsteyin");

  const std::string second = askCode(1);
  // The fifth wrong try already gets the limit message, and after it even the right code is
  // refused.
  for (int attempt = 0; attempt < 5; ++attempt) tryCode(wrongFor(second));
  EXPECT_EQ(status(), "Çok Fazla Yanlış Deneme, Yeni Kod İsteyin");
  tryCode(second);
  EXPECT_EQ(status(), "Çok Fazla Yanlış Deneme, Yeni Kod İsteyin");
  EXPECT_EQ(app->runtime.settings().getInt("LoggedIn"), 0);

  const std::string third = askCode(2);
  // A password that is too weak does not use up the code: the same code succeeds on the next try.
  tryCode(third, "abc");
  EXPECT_EQ(status(), "Güçsüz Şifre");
  tryCode(third);
  EXPECT_EQ(app->runtime.activeSceneName(), "MainMenu");
  base::Settings& settings = app->runtime.settings();
  EXPECT_EQ(settings.getInt("LoggedIn"), 1);
  EXPECT_EQ(settings.getString("username"), "Kartal");
  EXPECT_EQ(settings.getString("email"), kEmail);
  EXPECT_EQ(app->auth.currentAccount()->displayName, "Kartal");
}

TEST_F(PasswordResetScreenTest, SignOutForgetsTheSignInButKeepsTheBests) {
  tryCode(askCode(0));
  ASSERT_EQ(app->runtime.settings().getInt("LoggedIn"), 1);
  bool done = false;
  // The sign-out reports its end through the callback, so done is checked only after the app has
  // settled.
  signOutPlayer(app->runtime, [&] { done = true; });
  app->settle();
  EXPECT_TRUE(done);
  base::Settings& settings = app->runtime.settings();
  for (const char* key : {"LoggedIn", "username", "email"}) EXPECT_FALSE(settings.hasKey(key)) << key;
  EXPECT_EQ(settings.getInt("Lanedash_Highscore"), 55);
  EXPECT_FALSE(app->auth.currentAccount().has_value());
  auto database = platform::openCloudDatabase(cloudFolder());
  auto sessions = database->prepare("SELECT count(*) FROM sessions");
  auto run = sessions.run();
  ASSERT_EQ(run.step(), platform::StepResult::Row);
  EXPECT_EQ(run.columnInt(0), 0);  // the other device's ended with the new password, this one now
  EXPECT_TRUE(app->logged("Signed out"));
}

}  // namespace
}  // namespace account::test
