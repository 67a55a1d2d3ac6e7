/*
 * Tests routines, the coroutines a Component runs, with small components that count their own
 * steps. A test calls a member coroutine, hands the result to startRoutine, lets the harness
 * advance the clock and compares the counters. Covered are the run up to the first wait, stopping
 * by name, by handle and from inside, the end of a routine with its component or its deactivation,
 * and waiting for a condition.
 */
#include <gtest/gtest.h>

#include "engine/harness.h"
#include "tests/engine/probe.h"

namespace engine {
namespace {

class RoutineTest : public testing::StartedRuntimeTest {};

struct Counter : Component {
  int steps = 0;
  bool finished = false;
  int* outside = nullptr;  // counts on after the component is gone
  // Counts after each wait, so the first step comes one full period after the start. The tests
  // pass a limit of 1000 at 0.1 s, which is 100 s and far longer than they run, so there the
  // routine ends by being stopped.
  Routine count(double period, int limit) {
    for (int i = 0; i < limit; ++i) {
      co_await wait(period);
      ++steps;
      if (outside) ++*outside;
    }
    finished = true;
  }
};

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenResumesOnTheScaledClock) {
  struct Immediate : Component {
    int before = 0, after = 0;
    Routine run() {
      ++before;
      co_await wait(0.5);
      ++after;
    }
  };
  auto& immediate = runtime.createObject("immediate").add<Immediate>();
  immediate.startRoutine(immediate.run());
  // No frame has run yet, so the code before the first co_await is done by the time startRoutine
  // returns.
  EXPECT_EQ(immediate.before, 1);
  // The two stretches lie on either side of the wait: 0.45 s is short of 0.5 s, and 0.45 + 0.1 =
  // 0.55 s is past it.
  harness.seconds(0.45);
  EXPECT_EQ(immediate.after, 0);
  harness.seconds(0.1);
  EXPECT_EQ(immediate.after, 1);
}

TEST_F(RoutineTest, StopsByNameAndByHandle) {
  auto& counter = runtime.createObject("counter").add<Counter>();
  counter.startRoutine("named", counter.count(0.1, 1000));
  RoutineHandle handle = counter.startRoutine(counter.count(0.1, 1000));
  // Ending half a period after the fifth step keeps rounding of frame times from changing the
  // count: 2 routines * 5 steps = 10.
  harness.seconds(0.55);
  EXPECT_EQ(counter.steps, 10);
  counter.stopRoutine("named");
  harness.seconds(0.5);
  // Only the routine held by the handle is left, and it adds 5 steps: 10 + 5 = 15.
  EXPECT_EQ(counter.steps, 15);
  counter.stopRoutine(handle);
  harness.seconds(0.5);
  EXPECT_EQ(counter.steps, 15);
}

TEST_F(RoutineTest, DiesWithItsComponentAndWithDeactivation) {
  Object& object = runtime.createObject("counter");
  auto& counter = object.add<Counter>();
  Ref<Counter> ref = &counter;
  counter.startRoutine(counter.count(0.1, 1000));
  harness.seconds(0.25);
  object.setActive(false);
  object.setActive(true);
  // Taken after the object is active again, so a routine that came back with the activation would
  // raise the count and fail the test.
  int afterDeactivation = counter.steps;
  harness.seconds(0.5);
  EXPECT_EQ(counter.steps, afterDeactivation) << "deactivating the object stops its routines";

  int stepsOfTheSecond = 0;
  counter.outside = &stepsOfTheSecond;
  counter.startRoutine(counter.count(0.1, 1000));
  harness.seconds(0.25);
  ASSERT_EQ(stepsOfTheSecond, 2);
  runtime.destroy(counter);
  harness.seconds(0.5);
  EXPECT_FALSE(ref);
  EXPECT_EQ(stepsOfTheSecond, 2) << "destroying the component stops its routines";
}

TEST_F(RoutineTest, ARoutineMayStopItselfAndStartOthers) {
  struct SelfStopper : Component {
    int spawned = 0, afterStop = 0;
    Routine child() {
      ++spawned;
      // This co_return is what makes the function a coroutine. It has no wait, so one run finishes
      // it.
      co_return;
    }
    Routine run() {
      co_await nextFrame();
      startRoutine(child());
      // An ordinary call, so control returns here and the body runs on to the next co_await. The
      // routine is not resumed from there, which leaves afterStop at 0.
      stopRoutine("self");
      co_await nextFrame();
      ++afterStop;
    }
  };
  auto& stopper = runtime.createObject("stopper").add<SelfStopper>();
  stopper.startRoutine("self", stopper.run());
  harness.frames(5);
  EXPECT_EQ(stopper.spawned, 1);
  EXPECT_EQ(stopper.afterStop, 0);
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrame) {
  struct Waiter : Component {
    bool flag = false;
    int checks = 0;
    bool done = false;
    Routine run() {
      co_await waitUntil([this] {
        ++checks;
        return flag;
      });
      done = true;
    }
  };
  auto& waiter = runtime.createObject("waiter").add<Waiter>();
  waiter.startRoutine(waiter.run());
  harness.frames(3);
  // The count is exact: a check at the start on top of one per frame would give 4.
  EXPECT_EQ(waiter.checks, 3);
  EXPECT_FALSE(waiter.done);
  waiter.flag = true;
  harness.frames(1);
  EXPECT_TRUE(waiter.done);
}

}  // namespace
}  // namespace engine
