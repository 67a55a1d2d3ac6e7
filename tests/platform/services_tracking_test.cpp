/*
 * Checks two event trackers: one that stores tokens with their times in a folder, and one that
 * keeps them in a list. What was stored is read back through a second instance after the first is
 * destroyed, so it has to come from disk.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/services/local_tracking.h"
#include "platform/services/scripted_tracking.h"
#include "tests/platform/cloud_fixture.h"

namespace platform {
namespace {

TEST(LocalTracking, StoresEachTokenWithItsTimeInTheCloudFile) {
  testing::TempFolder folder;
  base::MainQueue queue;
  base::Log log;
  log.setEcho(false);
  // The two timestamps bracket the calls, so stored times are checked as a range.
  const auto before = timestampNow();
  {
    LocalTracking tracking(folder.path(), queue, log);
    tracking.trackEvent("abc123");
    tracking.trackEvent("def456");
    // A repeated token stays an event of its own: three calls give three entries.
    tracking.trackEvent("def456");
  }  // stored before the service is gone
  const auto after = timestampNow();

  LocalTracking reopened(folder.path(), queue, log);
  const auto events = reopened.events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].token, "abc123");
  EXPECT_EQ(events[2].token, "def456");
  for (const auto& event : events) {
    EXPECT_GE(event.trackedAt, before);
    EXPECT_LE(event.trackedAt, after);
  }
  EXPECT_TRUE(queue.empty());
}

TEST(LocalTracking, LogsEventsItCannotStore) {
  testing::TempFolder folder;
  { std::ofstream(folder.path() / "blocked") << "x"; }
  base::MainQueue queue;
  base::Log log;
  log.setEcho(false);
  LocalTracking tracking(folder.path() / "blocked", queue, log);
  tracking.trackEvent("abc123");
  // The failure is in the log once flush() returns.
  tracking.flush();
  EXPECT_TRUE(log.contains("event abc123 not tracked"));
}

TEST(ScriptedTracking, KeepsTokensInOrder) {
  ScriptedTracking tracking;
  tracking.trackEvent("one");
  tracking.trackEvent("two");
  EXPECT_EQ(tracking.tokens(), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace platform
