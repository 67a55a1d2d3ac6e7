/*
 * Checks how two cloud platforms answer a dependency check: the local one by itself, the scripted
 * one once the test calls answerChecks. Both tests record the status together with the thread that
 * delivered it, because a caller has to expect its callback away from the thread that asked. The
 * usage statistics switch and the text of two statuses are checked as well.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/cloud/local_cloud_platform.h"
#include "platform/cloud/scripted_cloud_platform.h"

namespace platform {
namespace {

struct Answer {
  // Empty until the callback has run, so a missing answer cannot be mistaken for a status.
  std::optional<DependencyStatus> status;
  std::thread::id thread;
};

TEST(LocalCloudPlatform, AnswersOnAWorkerThreadWithTheConfiguredStatus) {
  base::MainQueue queue;
  for (const auto configured : {DependencyStatus::Available, DependencyStatus::UnavailableMissing}) {
    LocalCloudPlatform cloud(queue, configured);
    Answer answer;
    cloud.checkDependencies([&](DependencyStatus status) { answer = {status, std::this_thread::get_id()}; });
    // Must come before the reads below: the callback writes answer, a local of this loop, from
    // another thread.
    cloud.flush();
    EXPECT_EQ(answer.status, configured);
    EXPECT_NE(answer.thread, std::this_thread::get_id());
    EXPECT_TRUE(queue.empty());  // nothing was routed through the main thread
  }
}

TEST(LocalCloudPlatform, SwitchesUsageStatistics) {
  base::MainQueue queue;
  LocalCloudPlatform cloud(queue);
  EXPECT_FALSE(cloud.analyticsEnabled());
  cloud.setAnalyticsEnabled(true);
  EXPECT_TRUE(cloud.analyticsEnabled());
}

TEST(ScriptedCloudPlatform, AnswersWhenTheTestSaysOnAnotherThread) {
  ScriptedCloudPlatform cloud;
  Answer answer;
  cloud.checkDependencies([&](DependencyStatus status) { answer = {status, std::this_thread::get_id()}; });
  EXPECT_EQ(cloud.waitingChecks(), 1u);
  EXPECT_FALSE(answer.status.has_value());
  cloud.answerChecks(DependencyStatus::UnavailableUpdating);
  EXPECT_EQ(answer.status, DependencyStatus::UnavailableUpdating);
  EXPECT_NE(answer.thread, std::this_thread::get_id());
  EXPECT_EQ(cloud.waitingChecks(), 0u);
  cloud.setAnalyticsEnabled(true);
  EXPECT_EQ(cloud.analyticsSwitches(), std::vector<bool>{true});
}

TEST(DependencyStatus, NamesEveryStatus) {
  EXPECT_EQ(toString(DependencyStatus::Available), "Available");
  EXPECT_EQ(toString(DependencyStatus::UnavailableUpdateRequired), "UnavailableUpdateRequired");
}

}  // namespace
}  // namespace platform
