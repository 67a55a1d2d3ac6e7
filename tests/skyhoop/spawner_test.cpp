/*
 * Checks how a course of pieces is rolled, by calling the spawner directly or by letting frames
 * run its countdown. Four of the tests use Course, a scene holding just a PrefabSpawner whose
 * piece names tell which list each piece came from. Its newPieces reports and destroys what was
 * placed, so a call covers only the rolls since the one before. Fixed seeds make the draws
 * repeatable, which lets two courses be compared piece by piece. The other tests run the camera
 * and rotation companions on a bare runtime and play whole rounds through SkyhoopProcess.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/harness.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_bounds.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime.h"
#include "skyhoop/course_companions.h"
#include "skyhoop/prefab_spawner.h"
#include "tests/skyhoop/skyhoop_fixture.h"

namespace skyhoop {
namespace {

engine::RuntimeOptions quiet(std::uint32_t seed = 11) {
  engine::RuntimeOptions o;
  o.seed = seed;
  o.echoLog = false;
  return o;
}

// A piece that is only its name, at a height of its own.
engine::Template named(const std::string& name, float height = 0) {
  return {name, [height](engine::Object& o) { o.transform().localPosition = {0, height, 0}; }};
}

// A scene with nothing but a spawner whose pieces carry the names of their lists.
struct Course {
  explicit Course(std::uint32_t seed = 11, float ratio = 0.4f) : runtime(quiet(seed)), harness(runtime) {
    runtime.scenes().add("Course", [ratio](engine::Runtime& rt) {
      auto& s = rt.createObject("PrefabSpawner").add<PrefabSpawner>();
      // The obstacle and point lists hold one template each, so a name identifies its list however
      // the draw falls. The three bonus names differ because the entry drawn matters to the odds.
      s.upObstacles = {named("Up", 3)};
      s.downObstacles = {named("Down", -3)};
      s.upPoints = {named("High", 3)};
      s.downPoints = {named("Low", -3)};
      s.midPoints = {named("Mid")};
      s.bonusPoints = {named("Bonus0"), named("Bonus1"), named("Bonus2")};
      // The share of rolls that place points without an obstacle: at 0.4, six rolls in ten place
      // an obstacle.
      s.obstacleToPointRatio = ratio;
    });
    runtime.start();
    // Valid only once start() has built the scene, which creates the spawner.
    spawner = runtime.findObjectOfType<PrefabSpawner>();
  }

  // The names of the pieces placed since the last call, in order, each with its x.
  std::vector<std::pair<std::string, float>> newPieces() {
    std::vector<std::pair<std::string, float>> found;
    for (engine::Object* piece : spawner->object().children()) {
      // A destroyed piece can still be listed among the children, so marked ones are skipped;
      // otherwise a second call before the next frame would report them again.
      if (piece->markedForDestruction()) continue;
      found.emplace_back(piece->name(), piece->transform().localPosition.x);
      runtime.destroy(*piece);
    }
    return found;
  }

  // The harness is built on the runtime, so the runtime has to be declared, and thereby
  // constructed, first.
  engine::Runtime runtime;
  engine::Harness harness;
  PrefabSpawner* spawner = nullptr;
};

// Joins the names with "+" in the order of placing, so "Up+Mid" and "Mid+Up" would count as
// different outcomes. The x values are ignored, and a roll that placed nothing gives an empty
// text.
std::string outcomeOf(const std::vector<std::pair<std::string, float>>& pieces) {
  std::string outcome;
  for (const auto& [name, x] : pieces) outcome += (outcome.empty() ? "" : "+") + name;
  return outcome;
}

TEST(SpawnerTest, EveryOutcomeComesAsOftenAsItsOdds) {
  constexpr int kRolls = 40000;
  constexpr double p = 0.4;
  Course course(5, static_cast<float>(p));
  course.spawner->timer = 1e9f;  // only the test rolls
  std::map<std::string, int> seen;
  for (int roll = 0; roll < kRolls; ++roll) {
    course.spawner->RollPercentage();
    ++seen[outcomeOf(course.newPieces())];
    // A frame now and then lets the destroyed pieces go, so that newPieces does not have to walk
    // past an ever longer list of marked ones.
    if (roll % 500 == 0) course.harness.frames(1);
  }
  // With p = 0.4 an obstacle with a point has 0.6 * 0.9 * 0.95 / 2 = 0.2565 for each side, an
  // obstacle alone 0.03, and a single point 0.4 / 3 * 0.95 = 0.1267. The twelve odds below add up
  // to 1.
  const double obstacleWithPoint = (1 - p) * 0.9 * 0.95 / 2, obstacleWithBonus = (1 - p) * 0.9 * 0.05 / 2;
  const double obstacleAlone = (1 - p) * 0.1 / 2, point = p / 3 * 0.95, bonus = p / 3 * 0.05;
  const std::map<std::string, double> odds = {
      {"Down+Mid", obstacleWithPoint},
      {"Up+Mid", obstacleWithPoint},
      {"Down+Bonus1", obstacleWithBonus},
      {"Up+Bonus1", obstacleWithBonus},
      {"Down", obstacleAlone},
      {"Up", obstacleAlone},
      {"Low", point},
      {"Mid", point},
      {"High", point},
      {"Bonus0", bonus},
      {"Bonus1", bonus},
      {"Bonus2+High", bonus},
  };
  int counted = 0;
  for (const auto& [outcome, probability] : odds) {
    const double share = static_cast<double>(seen[outcome]) / kRolls;
    const double sigma = std::sqrt(probability * (1 - probability) / kRolls);
    // Four standard deviations plus 0.001 leave room for chance: for odds of 0.2565 sigma is about
    // 0.0022, so the share may be off by almost 0.01.
    EXPECT_NEAR(share, probability, 4 * sigma + 1e-3) << outcome;
    counted += seen[outcome];
  }
  // An outcome missing from the table, an empty one included, would leave this sum short of the
  // number of rolls.
  EXPECT_EQ(counted, kRolls) << "no roll placed anything else";
}

// No frame runs here, so the countdown cannot add rolls of its own. The pieces stand at x = 5 and
// 7; the manual step then moves the cursor by 3 and the next roll by 2, giving 12.
TEST(SpawnerTest, RollsStepTwoUnitsAlongAndAManualStepRestartsTheCountdown) {
  Course course;
  PrefabSpawner& spawner = *course.spawner;
  spawner.timer = 0.5f;
  spawner.RollPercentage();
  const float first = course.newPieces().front().second;
  spawner.RollPercentage();
  const float second = course.newPieces().front().second;
  EXPECT_FLOAT_EQ(second - first, 2);
  EXPECT_FLOAT_EQ(first, 5) << "the first roll stands 5 units after the cursor's start";

  spawner.timerSave = 0.01f;
  spawner.InstantiatePrefab(3);
  EXPECT_FLOAT_EQ(spawner.timerSave, 0.5f);
  EXPECT_TRUE(course.newPieces().empty()) << "a manual step places nothing";
  spawner.RollPercentage();
  EXPECT_FLOAT_EQ(course.newPieces().front().second - second, 5);
}

// Scaled time adds up to one frame plus 1.9 s, just short of the 2 s timer, and the last 0.2 s
// carry it over. An xAxis of exactly 2 means a single roll.
TEST(SpawnerTest, TheCountdownRollsOnScaledTimeOnly) {
  Course course;
  PrefabSpawner& spawner = *course.spawner;
  course.harness.frames(1);
  course.runtime.setTimeScale(0);
  course.harness.frames(600);
  EXPECT_EQ(spawner.xAxis, 0) << "no roll while the world stands still";
  course.runtime.setTimeScale(1);
  course.harness.seconds(1.9);
  EXPECT_EQ(spawner.xAxis, 0);
  course.harness.seconds(0.2);
  EXPECT_EQ(spawner.xAxis, 2) << "the first roll comes after the starting timer's 2 s";
}

// The bound on the course's lead changes when pieces come, never which ones or where.
TEST(SpawnerTest, TheLeadBoundKeepsTheSameCourseAndBoundsWhatIsAhead) {
  // Both courses share a seed and a 0.1 s timer; only the bounded one has a pace object. Unbounded
  // it would gain about 20 units a second, while the ball covers 0.05 a frame, or 3 a second.
  Course free(8), bounded(8);
  engine::Object& ball = bounded.runtime.createObject("Ball");
  bounded.spawner->pace = ball;
  for (Course* c : {&free, &bounded}) c->spawner->timer = 0.1f;
  std::vector<std::pair<std::string, float>> freeCourse, boundedCourse;
  for (int frame = 0; frame < 3000; ++frame) {
    free.harness.frames(1);
    bounded.harness.frames(1);
    ball.transform().translate({0.05f, 0, 0});
    for (auto& piece : free.newPieces()) freeCourse.push_back(piece);
    for (auto& piece : bounded.newPieces()) boundedCourse.push_back(piece);
    // The allowance of 2.01 is the 2 units of one roll, plus a little for rounding.
    ASSERT_LT(bounded.spawner->cursorX() - ball.transform().position().x, bounded.spawner->maxLead + 2.01f);
  }
  ASSERT_GT(boundedCourse.size(), 50u);
  ASSERT_GT(freeCourse.size(), boundedCourse.size()) << "without the bound the course runs away";
  // The check above guarantees that this cuts the longer course down to the same number of pieces
  // and never pads it with blanks.
  freeCourse.resize(boundedCourse.size());
  EXPECT_EQ(freeCourse, boundedCourse);
}

TEST(SpawnerTest, TheCompanionsFollowTurnAndRemove) {
  engine::Runtime runtime(quiet());
  engine::Harness harness(runtime);
  runtime.scenes().add("Empty", [](engine::Runtime&) {});
  runtime.start();
  engine::Object& ball = runtime.createObject("Ball");
  ball.transform().localPosition = {7, -3, 0};
  engine::Object& camera = runtime.createObject("Camera");
  camera.transform().localPosition = {0, 1.5f, -10};
  camera.transform().setAngleZ(30);
  camera.add<CameraFollow>().followGameObject = ball;
  engine::Object& spinner = runtime.createObject("Spinner");
  spinner.add<PlaneRotation>();
  runtime.setTimeScale(0);  // the turn is a step a frame, not scaled time
  harness.frames(10);
  // The camera takes the ball's x plus 2, here 7 + 2 = 9, keeps its own height and depth, and
  // loses the 30 degree tilt it was given. The spinner turns by -1 degree a frame.
  const engine::Vec3 at = camera.transform().position();
  EXPECT_FLOAT_EQ(at.x, 9);
  EXPECT_FLOAT_EQ(at.y, 1.5f);
  EXPECT_FLOAT_EQ(at.z, -10);
  EXPECT_FLOAT_EQ(camera.transform().angleZ(), 0);
  EXPECT_NEAR(spinner.transform().angleZ(), -10, 1e-3);
}

// Every piece of the round's course is first drawn wholly beyond the right edge of the view: from
// the first roll after the tap on, at the base speed and at the fastest (both power-ups on), over
// many seeds.
TEST(SpawnerTest, EveryPieceOfARoundAppearsBeyondTheRightEdgeOfTheView) {
  int pieces = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    test::CountingSettings store;
    test::SkyhoopProcess p(store, seed);
    BallMove& ball = p.startRound();
    // Even seeds play with both power-ups on; timers of 100 s outlast the 6 s that are watched.
    if (seed % 2 == 0) {
      ball.bonus = ball.gemBonus = true;
      ball.bonusTimer = ball.gemBonusTimer = 100;
    }
    engine::Object& course = *p.runtime.find("PrefabSpawner");
    auto* camera = p.runtime.find("Main Camera")->get<engine::Camera>();
    std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
    for (int frame = 0; frame < 6 * 60 && !ball.dead; ++frame) {
      p.harness.frames(1);
      const float rightEdge = camera->screenToWorld({engine::kReferenceWidth, 0}).x;
      for (engine::Object* piece : course.children()) {
        // Only a piece's first frame counts, since it moves into view later. The generation is
        // part of the key because an index alone could be reused by a later object.
        if (!seen.insert({piece->id().index, piece->id().generation}).second) continue;
        ++pieces;
        for (auto* look : piece->getAllInChildren<engine::SpriteRenderer>(true)) {
          ASSERT_GT(engine::spriteBounds(*look).minX(), rightEdge)
              << piece->name() << " of seed " << seed << " appears in view at frame " << frame;
        }
      }
    }
  }
  // An average of more than 30 pieces a seed, so the test cannot pass on rounds that ended early
  // or rolled nothing.
  EXPECT_GT(pieces, 40 * 30) << "the rounds rolled a course";
}

}  // namespace
}  // namespace skyhoop
