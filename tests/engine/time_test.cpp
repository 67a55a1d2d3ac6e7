/*
 * Checks how the runtime's clock drives fixed steps, updates, routines and named calls. Components
 * count the calls they get while the harness feeds frames of 1/60 s, and the totals are compared
 * with what the elapsed game time allows. Fixed steps of 1/50 s, waits and named calls follow the
 * scaled clock, whereas frames go on even at time scale zero. FrameClampTest passes frames of
 * unusual length straight to a runtime, and RandomTest covers the ranges and repeatability of the
 * random generator.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/harness.h"
#include "tests/engine/probe.h"

namespace engine {
namespace {

class TimeTest : public testing::StartedRuntimeTest {};

struct StepCounter : Component {
  int fixedSteps = 0;
  std::vector<double> fixedDeltas;
  std::vector<double> frameDeltas;
  void fixedUpdate() override {
    ++fixedSteps;
    // Within fixedUpdate deltaTime gives the length of the fixed step; the same call in update
    // gives the scaled frame time.
    fixedDeltas.push_back(runtime().deltaTime());
  }
  void update() override { frameDeltas.push_back(runtime().deltaTime()); }
};

TEST_F(TimeTest, FixedStepsFollowTheScaledClockAndReportTheStepLength) {
  auto& counter = runtime.createObject("counter").add<StepCounter>();
  harness.seconds(1.0);
  // One second holds 50 steps but 60 frames, so some frames run without a fixed step.
  EXPECT_EQ(counter.fixedSteps, 50);
  for (double delta : counter.fixedDeltas) EXPECT_DOUBLE_EQ(delta, 1.0 / 50.0);
  for (double delta : counter.frameDeltas) EXPECT_DOUBLE_EQ(delta, 1.0 / 60.0);

  runtime.setTimeScale(0.5);
  counter.fixedSteps = 0;
  harness.seconds(1.0);
  // At half speed one second of frames is 0.5 s of game time, and 0.5 * 50 = 25. The recorded
  // frame times were not cleared, so only the newest is compared below.
  EXPECT_EQ(counter.fixedSteps, 25);
  EXPECT_DOUBLE_EQ(counter.frameDeltas.back(), 0.5 / 60.0);
}

TEST_F(TimeTest, TimeScaleZeroFreezesStepsWaitsAndCalls) {
  struct Frozen : Component {
    int fixedSteps = 0, calls = 0, routineSteps = 0, frames = 0;
    void start() override {
      invokeRepeating(
          "tick", [this] { ++calls; }, 0.1, 0.1);
      startRoutine(count());
    }
    Routine count() {
      while (true) {
        co_await wait(0.1);
        ++routineSteps;
      }
    }
    void fixedUpdate() override { ++fixedSteps; }
    void update() override { ++frames; }
  };
  auto& frozen = runtime.createObject("frozen").add<Frozen>();
  // Set before the first frame, so start too runs with the clock standing and game time stays at
  // exactly 0.
  runtime.setTimeScale(0);
  harness.seconds(3);
  EXPECT_EQ(frozen.fixedSteps, 0);
  EXPECT_EQ(frozen.calls, 0);
  EXPECT_EQ(frozen.routineSteps, 0);
  // Three seconds are about 180 frames, so 100 leaves ample room.
  EXPECT_GT(frozen.frames, 100) << "frames themselves go on";
  EXPECT_DOUBLE_EQ(runtime.time(), 0.0);
  EXPECT_NEAR(runtime.unscaledTime(), 3.0, 1e-6);
}

TEST_F(TimeTest, RepeatedCallEveryTenthGivesExactlyTenCallsPerSecondOverAMinute) {
  struct Ticker : Component {
    std::vector<int> perSecond = std::vector<int>(60, 0);
    double startedAt = 0;
    void start() override {
      startedAt = runtime().time();
      invokeRepeating(
          "tick",
          [this] {
            // A call belongs to the second it completes: the tenth, at 1.0 s, counts for second 0.
            // Taking off 1e-9 makes that floor(0.999999999) = 0; without it the call would land in
            // second 1 and leave second 0 with nine.
            int second = static_cast<int>(std::floor(runtime().time() - startedAt - 1e-9));
            if (second >= 0 && second < 60) ++perSecond[second];
          },
          0.1, 0.1);
    }
  };
  auto& ticker = runtime.createObject("ticker").add<Ticker>();
  // One second more than is counted, so the last call of second 59, due 60 s after the start, has
  // surely run. Later calls fall outside the range and are dropped.
  harness.seconds(61.0);
  for (int second = 0; second < 60; ++second) EXPECT_EQ(ticker.perSecond[second], 10) << "second " << second;
}

TEST_F(TimeTest, RepeatedCallRunsAtMostOncePerFrameAndCatchesUpWithoutDrift) {
  struct Fast : Component {
    std::vector<std::uint64_t> frames;
    void start() override {
      // At 0.001 s the call falls due some 16 times within a frame of 1/60 s, yet the list must
      // show one entry for each of ten consecutive frames.
      invokeRepeating(
          "fast", [this] { frames.push_back(runtime().frameCount()); }, 0, 0.001);
    }
  };
  auto& fast = runtime.createObject("fast").add<Fast>();
  harness.frames(10);
  ASSERT_EQ(fast.frames.size(), 10u);
  for (std::size_t i = 1; i < fast.frames.size(); ++i) EXPECT_EQ(fast.frames[i], fast.frames[i - 1] + 1);
}

TEST_F(TimeTest, NamedCallsCancelByNameAndAll) {
  struct Caller : Component {
    int a = 0, b = 0, once = 0;
    void start() override {
      invokeRepeating(
          "a", [this] { ++a; }, 0.1, 0.1);
      invokeRepeating(
          "b", [this] { ++b; }, 0.1, 0.1);
      invoke(
          "once", [this] { ++once; }, 0.25);
    }
  };
  auto& caller = runtime.createObject("caller").add<Caller>();
  harness.seconds(0.5);
  EXPECT_EQ(caller.once, 1);
  EXPECT_TRUE(caller.isInvoking("a"));
  // A call made with invoke runs once, and its name is no longer pending afterwards.
  EXPECT_FALSE(caller.isInvoking("once"));
  caller.cancelInvoke("a");
  int aBefore = caller.a;
  harness.seconds(0.5);
  EXPECT_EQ(caller.a, aBefore);
  // Both calls share a period, so b can only be ahead of a because it went on after a was
  // cancelled.
  EXPECT_GT(caller.b, aBefore);
  // Without a name it cancels whatever the component still has pending, here b.
  caller.cancelInvoke();
  int bBefore = caller.b;
  harness.seconds(0.5);
  EXPECT_EQ(caller.b, bBefore);
}

TEST_F(TimeTest, NamedCallsDieWithTheirComponent) {
  // Lives in the test, so it can still be read after the counting component is destroyed.
  int calls = 0;
  struct Owner : Component {
    int* calls;
    explicit Owner(int* c) : calls(c) {}
    void start() override {
      invokeRepeating(
          "tick", [this] { ++*calls; }, 0.1, 0.1);
    }
  };
  Object& object = runtime.createObject("owner");
  object.add<Owner>(&calls);
  harness.seconds(0.35);
  // The calls at 0.1, 0.2 and 0.3 s; stopping at 0.35 s stays clear of the fourth.
  EXPECT_EQ(calls, 3);
  runtime.destroy(object);
  harness.seconds(1);
  EXPECT_EQ(calls, 3);
}

// A long frame is clamped to 1/3 s of game time and catches up at most 8 fixed steps; what the
// cap leaves over is kept only up to one step, so the next frame does not stay behind.
TEST(FrameClampTest, LongFramesAreClampedAndCatchUpAtMostEightSteps) {
  struct Case {
    double frame;
    int steps;
    double gameTime;
    int stepsInTheNextFrame;  // of 1/50 s
  };
  // A frame of 0.2 s owes 10 steps and runs 8. The 0.04 s left over are cut to one step of 0.02 s,
  // so the next frame of 0.02 s runs 2. A frame of 5 s is cut to 1/3 s and then goes the same way.
  // A negative frame counts as no time at all, and the next one runs its ordinary single step.
  const Case cases[] = {
      {1.0 / 50.0, 1, 1.0 / 50.0, 1}, {0.1, 5, 0.1, 1},       {0.2, 8, 0.2, 2},
      {1.0 / 3.0, 8, 1.0 / 3.0, 2},   {5.0, 8, 1.0 / 3.0, 2}, {-1.0, 0, 0.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("frame of " + std::to_string(c.frame) + " s");
    Runtime runtime(testing::quietOptions());
    runtime.scenes().add("Empty", [](Runtime&) {});
    runtime.start();
    auto& counter = runtime.createObject("counter").add<StepCounter>();
    runtime.frame(c.frame);
    EXPECT_EQ(counter.fixedSteps, c.steps);
    EXPECT_NEAR(runtime.time(), c.gameTime, 1e-12);
    runtime.frame(1.0 / 50.0);
    EXPECT_EQ(counter.fixedSteps - c.steps, c.stepsInTheNextFrame);
  }
}

TEST(RandomTest, RangesKeepTheirEnds) {
  Random random(42);
  bool sawLow = false, sawHigh = false;
  // With this many draws from three values, it is practically certain that both 0 and 2 turn up.
  for (int i = 0; i < 10000; ++i) {
    int value = random.range(0, 3);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 2) << "the integer range excludes its upper end";
    sawLow |= value == 0;
    sawHigh |= value == 2;
    float f = random.range(-1.2f, 1.2f);
    ASSERT_GE(f, -1.2f);
    ASSERT_LE(f, 1.2f);
    float v = random.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // A range without any width gives back its lower end.
  EXPECT_EQ(random.range(5, 5), 5);
  // Generators with equal seeds must produce the same sequence.
  Random a(7), b(7);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.range(0, 1000), b.range(0, 1000));
}

}  // namespace
}  // namespace engine
