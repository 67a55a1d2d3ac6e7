#include "base/main_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/harness.h"
#include "engine/runtime.h"

namespace engine {
namespace {

TEST(MainQueueTest, TasksRunWhenDueInPostingOrder) {
  base::MainQueue queue;
  std::string ran;
  queue.postAt(0.5, [&] { ran += "late "; });
  queue.post([&] { ran += "now "; });
  queue.postAt(0.5, [&] { ran += "late-too "; });
  queue.drain();
  EXPECT_EQ(ran, "now ");
  queue.post([&] { ran += "after "; });
  queue.setNow(0.5);
  queue.drain();
  EXPECT_EQ(ran, "now late late-too after ") << "waiting tasks keep their place ahead of newer ones";
  EXPECT_TRUE(queue.empty());
}

// An answer from another thread lands in the frame after the request on every run, however
// slow the thread is, and no sooner than its due time on the game's unscaled clock.
TEST(MainQueueTest, HarnessWaitsForOutsideWorkSoAnswersLandInTheSameFrame) {
  Runtime runtime(RuntimeOptions{.echoLog = false});
  Harness harness(runtime, 0.1);
  harness.frames(1);
  std::uint64_t answeredIn = 0;
  base::MainQueue& queue = runtime.mainQueue();
  const double due = queue.now() + 0.25;
  queue.beginOutsideWork();
  std::thread slow([&queue, due, &answeredIn, &runtime] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    queue.postAt(due, [&answeredIn, &runtime] { answeredIn = runtime.frameCount(); });
    queue.endOutsideWork();
  });
  harness.frames(5);
  slow.join();
  EXPECT_EQ(answeredIn, 4u) << "frame 4 is the first at or past 0.25 s after the request in frame 1";
}

}  // namespace
}  // namespace engine
