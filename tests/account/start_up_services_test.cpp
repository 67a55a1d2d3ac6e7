/*
 * Checks what the app sets up by itself at start: push messages, usage statistics and the document
 * store. Processes are started normally, with the platform's dependencies reported missing, or
 * stepped by hand to watch the store's delay. The recorded push steps, the log and the store's
 * members then show what ran, in which order, and what a later sign-in scene leaves alone.
 */
#include <gtest/gtest.h>

#include "account/one_signal_init.h"
#include "tests/account/account_process.h"

namespace account::test {
namespace {

using platform::PushStep;

TEST_F(AccountTest, PushIsSetUpOnceInOrderAndThePermissionAnswerIsLogged) {
  auto app = startProcess({.signInSceneShown = false});
  // Held by reference, so the checks further down see the steps added later.
  const platform::PushRecord& record = app->push.record();
  const std::vector<PushStep> setUp = {
      PushStep::BeginInit, PushStep::SetNotificationOpenedHandler, PushStep::SetInitSettings,
      PushStep::EndInit,   PushStep::SetForegroundDisplay,         PushStep::PromptForPermission};
  EXPECT_EQ(record.steps, setUp);
  EXPECT_EQ(record.appId, config.pushAppId);
  ASSERT_TRUE(record.settings.has_value());
  // The automatic prompt is off because the set-up asks for permission itself, as its last step.
  EXPECT_FALSE(record.settings->autoPrompt);
  EXPECT_FALSE(record.settings->inAppLaunchUrl);
  EXPECT_EQ(record.display, platform::PushDisplay::Notification);

  ASSERT_TRUE(app->push.answerPermission(false));
  app->harness.frames(1);
  EXPECT_TRUE(app->logged("Notification permission answer: False"));
  // Opening a notification only brings the app up.
  ASSERT_TRUE(app->push.openNotification({"Yarışma", "Yeni oyun başladı"}));
  app->harness.frames(1);

  // The sign-in scene opened later brings duplicates that set nothing up again.
  app->runtime.loadScene("Login");
  app->settle();
  EXPECT_EQ(record.steps, setUp);
  app->signUp("Kartal", "kartal@example.org");
  app->settle();
  // Signing up adds exactly one step, the address; a repeated set-up would add more.
  ASSERT_EQ(record.steps.size(), setUp.size() + 1);
  EXPECT_EQ(record.steps.back(), PushStep::SetEmail);
  EXPECT_EQ(record.email, "kartal@example.org");
}

TEST_F(AccountTest, UsageStatisticsAreSwitchedOnAtStart) {
  auto app = startProcess();
  app->cloudPlatform.flush();
  EXPECT_TRUE(app->cloudPlatform.analyticsEnabled());
}

TEST_F(AccountTest, AnUnavailablePlatformSilencesSignInButTheStoreAndStatisticsStillStart) {
  // A currentGame of 2 opens no menu after sign-in, so the form and its labels stay available to
  // the checks.
  auto app = startProcess({.dependencies = platform::DependencyStatus::UnavailableMissing}, "phone",
                          [](AppProcess& process) { process.runtime.settings().setInt("currentGame", 2); });
  EXPECT_EQ(app->form().dependencyStatus, platform::DependencyStatus::UnavailableMissing);
  EXPECT_EQ(app->form().auth, nullptr);
  // The error line has to name the status, so that the log tells why sign-in is silent.
  bool namedInAnError = false;
  for (const base::LogLine& line : app->runtime.log().lines())
    namedInAnError |=
        line.level == base::LogLevel::Error && line.text.find("UnavailableMissing") != std::string::npos;
  EXPECT_TRUE(namedInAnError);
  // The store and the statistics do not look at the answer.
  EXPECT_EQ(app->store().users.name, "users");
  app->cloudPlatform.flush();
  EXPECT_TRUE(app->cloudPlatform.analyticsEnabled());

  // Without the authentication service both routines end with no message at the step that needs it.
  app->signUp("Kartal", "kartal@example.org");
  app->settle();
  // The nickname check needs only the store, so it finishes; the sign-up stops afterwards, where
  // the account would be created.
  EXPECT_TRUE(app->store().queryFinished) << "the nickname check still ran";
  EXPECT_EQ(app->registerStatus(), "");
  app->signIn("kartal@example.org");
  app->settle();
  EXPECT_EQ(app->loginStatus(), "");
  EXPECT_FALSE(app->runtime.settings().hasKey("LoggedIn"));
  EXPECT_TRUE(app->cloudDocuments("users").empty());
}

TEST_F(AccountTest, TheStoreOpensItsCollectionsOneSecondAfterStart) {
  // Built and stepped by hand, so that the test can look before the second is up.
  AppProcess app(cloudFolder(), folder.path() / "phone", config);
  app.runtime.start();
  app.harness.seconds(0.9);
  EXPECT_FALSE(app.store().users);
  EXPECT_EQ(app.store().fsDB, nullptr);
  // Brings the total to about 1.2 seconds, past the one-second delay with some room for frame
  // steps.
  app.harness.seconds(0.3);
  FireStoreManager& store = app.store();
  EXPECT_EQ(store.fsDB, app.localStore.get());
  EXPECT_EQ(store.users.name, "users");
  EXPECT_EQ(store.forceupdate.name, "forceupdate");
  EXPECT_EQ(store.remainingtime.name, "remainingtime");
  EXPECT_EQ(store.skyhoop.name, "skyhoop");
  // The member and its collection differ in name: scores for splashrun are kept in "splashrun2".
  EXPECT_EQ(store.splashrun.name, "splashrun2");
  EXPECT_EQ(store.lanedash.name, "lanedash");
}

}  // namespace
}  // namespace account::test
