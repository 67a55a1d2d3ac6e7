/*
 * Runs one fixed set-up sequence against two push services: one that records each step it is
 * given, and one whose permission answer and opened notification come from the test. Both take a
 * base::MainQueue, and the permission answer reaches the caller only through drain(), so the tests
 * look at the answers before and after draining.
 */
#include <gtest/gtest.h>

#include "platform/services/local_push.h"
#include "platform/services/scripted_push.h"

namespace platform {
namespace {

// The app's push set-up, step by step.
void setUpPush(Push& push, std::vector<bool>& answers) {
  // The LocalPush test compares the recorded steps with this exact order, so a call moved or added
  // here changes its expected list too.
  push.beginInit("0f8b2f4e-6c1a-4d8e-9a3b-2c5d7e9f1a2b");
  push.setNotificationOpenedHandler([](const PushNotification&) {});
  push.setInitSettings({.autoPrompt = false, .inAppLaunchUrl = false});
  push.endInit();
  push.setForegroundDisplay(PushDisplay::Notification);
  // The lambda refers to the caller's vector, which must outlive the drain() that delivers the
  // answer.
  push.promptForPermission([&answers](bool granted) { answers.push_back(granted); });
}

TEST(LocalPush, RecordsEveryStepInOrderAndAnswersThroughTheMainQueue) {
  base::MainQueue queue;
  LocalPush push(queue, /*permissionGranted=*/false);
  std::vector<bool> answers;
  setUpPush(push, answers);
  push.setEmail("ada@example.org");

  const auto& record = push.record();
  EXPECT_EQ(record.steps, (std::vector<PushStep>{PushStep::BeginInit, PushStep::SetNotificationOpenedHandler,
                                                 PushStep::SetInitSettings, PushStep::EndInit,
                                                 PushStep::SetForegroundDisplay,
                                                 PushStep::PromptForPermission, PushStep::SetEmail}));
  EXPECT_EQ(record.appId, "0f8b2f4e-6c1a-4d8e-9a3b-2c5d7e9f1a2b");
  ASSERT_TRUE(record.settings.has_value());
  EXPECT_FALSE(record.settings->autoPrompt);
  // Pins the number behind PushDisplay::Notification, so renumbering the enum fails here.
  EXPECT_EQ(static_cast<int>(*record.display), 2);
  EXPECT_EQ(record.email, "ada@example.org");

  EXPECT_TRUE(answers.empty());
  queue.drain();
  EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST(ScriptedPush, PromptWaitsForTheTestsAnswer) {
  base::MainQueue queue;
  ScriptedPush push(queue);
  std::vector<bool> answers;
  setUpPush(push, answers);
  queue.drain();
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(push.answerPermission(true));
  EXPECT_FALSE(push.answerPermission(true));  // only one prompt was open
  queue.drain();
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_TRUE(push.openNotification({"title", "body"}));
  queue.drain();
}

}  // namespace
}  // namespace platform
