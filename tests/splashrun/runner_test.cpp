/*
 * Plays the Splashrun scene frame by frame in a test process and checks how input becomes swipes
 * and how swipes move the runner. The swipe tests feed raw pointer and key events and read the
 * swipe flags after a frame. The runner tests mostly start a run through the menu, send arrow keys
 * with the fixture's swipe(), and look at the runner's lane, height, velocity and capsule. Tests
 * that compare with the ground height or need a landed runner call settle() first. The last test
 * leaves the input alone and follows the two road pieces over a long run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/physics3d/collider3d.h"
#include "engine/physics3d/rigidbody.h"
#include "splashrun_fixture.h"

namespace splashrun::test {
namespace {

using engine::Key;

enum class Swipe { None, Left, Right, Up, Down };

// Turns the flags left by the last frame into one value. Adding them counts how many are set; with
// more than one the test is marked failed, but the first match in the order left, right, up, down
// is still returned.
Swipe seen(engine::Runtime& rt) {
  const SwipeFlags& f = Swipe_Manager_Script::flags(rt);
  const int set = f.swipeLeft + f.swipeRight + f.swipeUp + f.swipeDown;
  if (set > 1) ADD_FAILURE() << "more than one swipe at once";
  if (f.swipeLeft) return Swipe::Left;
  if (f.swipeRight) return Swipe::Right;
  if (f.swipeUp) return Swipe::Up;
  if (f.swipeDown) return Swipe::Down;
  return Swipe::None;
}

TEST(SplashrunSwipes, ADragLongerThanAHundredPixelsIsOneSwipeWithScreenUpAsUp) {
  struct Case {
    float dx, dy;  // screen pixels, y down
    Swipe expected;
  };
  // The length of the drag counts, and it must exceed 100: exactly 100 is nothing, while 80 by 80
  // is about 113 and swipes though neither axis reaches 100. The larger axis picks the direction,
  // and the two equal diagonals come out vertical.
  const Case cases[] = {
      {100, 0, Swipe::None},  {0, -100, Swipe::None}, {-101, 0, Swipe::Left},
      {101, 0, Swipe::Right}, {0, -101, Swipe::Up},   {0, 101, Swipe::Down},
      {80, -80, Swipe::Up},   {-75, 75, Swipe::Down}, {120, -60, Swipe::Right},
  };
  SplashrunProcess process;
  process.open();
  for (const Case& c : cases) {
    const engine::Vec2 start{540, 1200};
    process.harness.pointerDown(start);
    process.harness.frames(1);
    process.harness.pointerMove({start.x + c.dx, start.y + c.dy});
    process.harness.frames(1);
    EXPECT_EQ(seen(process.runtime), c.expected) << c.dx << ", " << c.dy;
    if (c.expected != Swipe::None) {
      // Held on and moved further, the same drag reports nothing more.
      process.harness.pointerMove({start.x + 2 * c.dx, start.y + 2 * c.dy});
      process.harness.frames(1);
      EXPECT_EQ(seen(process.runtime), Swipe::None);
    }
    // One process serves the whole table, so the finger has to lift and a frame has to pass before
    // the next case presses down again.
    process.harness.pointerUp({start.x + 2 * c.dx, start.y + 2 * c.dy});
    process.harness.frames(1);
  }
}

TEST(SplashrunSwipes, AFlickThatEndsAsTheFingerLiftsStillSwipesOnce) {
  SplashrunProcess process;
  process.open();
  const engine::Vec2 start{540, 1200};
  process.harness.pointerDown(start);
  process.harness.frames(1);
  process.harness.pointerMove({start.x, start.y - 60});
  process.harness.frames(1);
  EXPECT_EQ(seen(process.runtime), Swipe::None);
  // The lift is only 90 pixels beyond the last move but 150 from the press, so the swipe appears
  // only if distance is measured from where the finger went down.
  process.harness.pointerUp({start.x, start.y - 150});  // the rest of the flick, and the lift
  process.harness.frames(1);
  EXPECT_EQ(seen(process.runtime), Swipe::Up);
  process.harness.frames(1);
  EXPECT_EQ(seen(process.runtime), Swipe::None);

  // A drag already reported gives nothing more when it ends.
  process.harness.pointerDown(start);
  process.harness.frames(1);
  process.harness.pointerMove({start.x + 120, start.y});
  process.harness.frames(1);
  EXPECT_EQ(seen(process.runtime), Swipe::Right);
  // This is 180 pixels past the point already reported, enough for a second swipe if the drag were
  // measured afresh from there.
  process.harness.pointerUp({start.x + 300, start.y});
  process.harness.frames(1);
  EXPECT_EQ(seen(process.runtime), Swipe::None);
}

// Uses keyDown and keyUp instead of the fixture's swipe(), because the flags must be read while
// the key is still held: set for the first frame, clear in the next.
TEST(SplashrunSwipes, OneArrowKeyPressIsOneSwipe) {
  SplashrunProcess process;
  process.open();
  const std::pair<Key, Swipe> keys[] = {
      {Key::Left, Swipe::Left}, {Key::Right, Swipe::Right}, {Key::Up, Swipe::Up}, {Key::Down, Swipe::Down}};
  for (auto [key, swipe] : keys) {
    process.harness.keyDown(key);
    process.harness.frames(1);
    EXPECT_EQ(seen(process.runtime), swipe);
    process.harness.frames(1);  // still held
    EXPECT_EQ(seen(process.runtime), Swipe::None);
    process.harness.keyUp(key);
    process.harness.frames(1);
  }
}

TEST(SplashrunRunner, TheTutorialEndsOnlyWhenAllFourDirectionsWereSwiped) {
  // The last order repeats Up and Left, so four swipes have been made before Right and Down come;
  // counting swipes instead of distinct directions would end the tutorial too early.
  const std::vector<std::vector<Key>> orders = {
      {Key::Left, Key::Right, Key::Up, Key::Down},
      {Key::Down, Key::Up, Key::Right, Key::Left},
      {Key::Up, Key::Up, Key::Left, Key::Left, Key::Right, Key::Down},
  };
  for (const auto& order : orders) {
    // A new process per order brings a new settings store, so the Tutorial_Index stored by one
    // order can't carry over to the next.
    SplashrunProcess process;
    Level_Manager_Script& m = process.startRun(false);
    process.settle();
    ASSERT_TRUE(process.runtime.find("Tutorial_Image"));
    for (std::size_t i = 0; i < order.size(); ++i) {
      EXPECT_FALSE(m.Is_Passed_Tutorial) << "before swipe " << i;
      process.swipe(order[i]);
      process.harness.seconds(1.6);  // land again after a jump
    }
    EXPECT_TRUE(m.Is_Passed_Tutorial);
    EXPECT_FALSE(process.runtime.find("Tutorial_Image"));
    EXPECT_EQ(process.settings.getInt("Tutorial_Index"), 1);
    for (Key key : {Key::Left, Key::Right}) process.swipe(key);
    EXPECT_EQ(process.settings.writesOf("Tutorial_Index"), 1) << "stored once, not again with every swipe";
  }
}

TEST(SplashrunRunner, LaneChangesStopAtTheEdges) {
  SplashrunProcess process;
  process.startRun();
  Player_Script& runner = *process.runner();
  // Lanes run from 0 to 2 and the runner starts in 1: Right gives 2, a second Right stays at 2,
  // then Left gives 1, 0 and 0 again.
  const std::pair<Key, int> steps[] = {
      {Key::Right, 2}, {Key::Right, 2}, {Key::Left, 1}, {Key::Left, 0}, {Key::Left, 0}};
  for (auto [key, lane] : steps) {
    process.swipe(key);
    process.harness.frames(1);
    EXPECT_EQ(runner.desiredLane, lane);
  }
  process.harness.seconds(1);
  EXPECT_NEAR(runner.transform().position().x, -5, 0.05f);
}

TEST(SplashrunRunner, JumpsOnlyFromTheGroundPushesDownInTheAirAndRollsOnTheGround) {
  SplashrunProcess process;
  process.startRun();
  process.settle();
  Player_Script& runner = *process.runner();
  auto& capsule = *runner.getComponent<engine::CapsuleCollider>();
  const float ground = runner.First_Transform_Y;

  process.swipe(Key::Up);
  process.harness.seconds(0.3);
  const float rising = runner.rb->velocity().y;
  EXPECT_GT(runner.transform().position().y, ground + 3);
  process.swipe(Key::Up);  // airborne: no second push
  process.harness.frames(1);
  // With no second push the upward speed can only drop from one frame to the next, so a value not
  // below the earlier one means the jump was taken again.
  EXPECT_LT(runner.rb->velocity().y, rising);
  process.swipe(Key::Down);  // airborne: pushed down
  process.harness.frames(2);
  EXPECT_LT(runner.rb->velocity().y, -40);

  // Long enough to land; a Down swipe still in the air would push down again instead of starting a
  // roll.
  process.harness.seconds(1.5);
  process.swipe(Key::Down);  // on the ground: a roll with the low capsule
  EXPECT_TRUE(runner.Is_Rolling);
  EXPECT_FLOAT_EQ(capsule.height, 2);
  EXPECT_FLOAT_EQ(capsule.center.y, 0.6f);
  process.harness.seconds(0.5);
  EXPECT_FALSE(runner.Is_Rolling);
  EXPECT_FLOAT_EQ(capsule.height, runner.First_Collieder_float);
  EXPECT_FLOAT_EQ(capsule.center.y, 3);
}

TEST(SplashrunRunner, AnUpSwipeWhileRollingJumps) {
  SplashrunProcess process;
  process.startRun();
  process.settle();
  Player_Script& runner = *process.runner();
  process.swipe(Key::Down);
  process.harness.seconds(0.1);
  ASSERT_TRUE(runner.Is_Rolling);
  process.swipe(Key::Up);
  // The peak is tracked over 40 frames, about two thirds of a second, so the test need not know in
  // which frame the jump is highest.
  float highest = 0;
  for (int frame = 0; frame < 40; ++frame) {
    process.harness.frames(1);
    highest = std::max(highest, runner.transform().position().y);
  }
  EXPECT_GT(highest, runner.First_Transform_Y + 5) << "out of the roll into a jump";
}

TEST(SplashrunRunner, NoJumpInTheBonusStage) {
  SplashrunProcess process;
  Level_Manager_Script& m = process.startRun();
  process.settle();
  m.Is_Take_Bigger_Bonus = true;
  process.swipe(Key::Up);
  process.harness.seconds(0.3);
  EXPECT_LT(process.runner()->transform().position().y, process.runner()->First_Transform_Y + 0.2f);
}

TEST(SplashrunRunner, TheRoadStaysUnderTheRunnerForTenMinutes) {
  SplashrunProcess process(7, 1.0 / 20.0);
  Level_Manager_Script& m = process.startRun(false);  // the tutorial keeps the road empty
  Player_Script& runner = *process.runner();
  engine::Object* first = process.runtime.find("Road_First");
  engine::Object* second = process.runtime.find("Road_Second");
  constexpr float kHalf = 591.1f / 2;
  // The count matches the frame time of 1/20 s given above: 12000 frames make 600 seconds.
  // Changing one without the other changes the length of the run.
  for (int frame = 0; frame < 10 * 60 * 20; ++frame) {
    process.harness.frames(1);
    const float z = runner.transform().position().z;
    const float a = first->transform().position().z, b = second->transform().position().z;
    // A road piece's position is its centre, so it reaches 295.55 units either way. Both ends are
    // included, so a runner exactly on a seam counts as on the road.
    const bool onFirst = z >= a - kHalf && z <= a + kHalf;
    const bool onSecond = z >= b - kHalf && z <= b + kHalf;
    ASSERT_TRUE(onFirst || onSecond) << "off the road at z = " << z << " after " << frame << " frames";
    // Once past the start of its piece, the runner has the other piece just ahead.
    const float under = onSecond ? b : a;
    // The first 100 units of a piece are exempt, since the piece left behind may not have moved
    // ahead yet. For a piece centred at 0 the check starts beyond z = -195.55.
    if (z > under - kHalf + 100) {
      ASSERT_NEAR(onSecond ? a - b : b - a, 591.1f, 0.05f) << "at z = " << z;
    }
    ASSERT_LT(runner.transform().position().y, 1) << "the runner fell or was thrown up";
  }
  // Over 600 seconds this takes an average of more than about 167 units a second, so a runner that
  // got stuck on the way would fail here.
  EXPECT_GT(runner.transform().position().z, 100000);
  EXPECT_FLOAT_EQ(runner.Run_Speed, 212);
  EXPECT_FLOAT_EQ(m.car_Speed, 260);
}

}  // namespace
}  // namespace splashrun::test
