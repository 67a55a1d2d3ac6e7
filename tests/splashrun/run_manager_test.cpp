/*
 * Checks what a run places on the road, how its score counts and bends the road, and when a score
 * is committed. The placement tests freeze the game clock, replace the spawn lists with tagged
 * markers and call the rolls directly, so that the objects found afterwards come from those rolls
 * alone. The other tests let the clock run or set the score by hand and end the run. Restarting or
 * opening reloads the scene, after which the manager has to be fetched again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <variant>

#include "engine/render/camera.h"
#include "engine/render/curved_world.h"
#include "splashrun_fixture.h"

namespace splashrun::test {
namespace {

// Placed objects of a tag, counted by the lane they stand in.
std::map<float, int> countByLane(engine::Runtime& rt, const char* tag) {
  // The keys are exact x values, so an object standing slightly off its lane would show up as an
  // extra key. A lane without objects has no key at all, and at() throws for it.
  std::map<float, int> lanes;
  for (engine::Object* o : rt.findAllWithTag(tag)) ++lanes[o->transform().position().x];
  return lanes;
}

// Expects a count within four standard deviations of n draws at probability p.
void expectShare(int count, int n, double p) {
  const double mean = n * p;
  // The deviation of a binomial count. For 5000 rolls at 2/25 the mean is 400 and sigma about
  // 19.2, so counts from 324 to 476 pass.
  const double sigma = std::sqrt(n * p * (1 - p));
  EXPECT_NEAR(count, mean, 4 * sigma) << "p = " << p;
}

TEST(SplashrunRunManager, SpawnRollPlacesByItsTable) {
  SplashrunProcess process;
  Level_Manager_Script& m = process.startRun();
  process.runtime.setTimeScale(0);  // the timers stand still: only the direct rolls place
  for (auto tag : {"Water_Baloon", "Enemy"}) {
    // Whatever the start of the run has placed must go, or it would be counted along with the
    // rolls.
    for (engine::Object* o : process.runtime.findAllWithTag(tag)) process.runtime.destroy(*o);
  }
  process.harness.frames(1);
  // Each list is cut down to one marker with its own tag, so whichever entry a roll picks, it is
  // counted under the right kind.
  m.Water_Baloons = {marker("Water_Baloon")};
  m.Enemy_Objects = {marker("Enemy")};
  constexpr int kRolls = 5000;
  for (int i = 0; i < kRolls; ++i) m.Random_Spawner();

  const auto balloons = countByLane(process.runtime, "Water_Baloon");
  const auto enemies = countByLane(process.runtime, "Enemy");
  for (float lane : {-5.0f, 0.0f, 5.0f})
    expectShare(balloons.count(lane) ? balloons.at(lane) : 0, kRolls, 2.0 / 25);
  // Enemies are not spread evenly: of 5000 rolls about 1000 land on the left lane, 1200 on the
  // right and 400 in the middle.
  expectShare(enemies.at(-5), kRolls, 5.0 / 25);
  expectShare(enemies.at(5), kRolls, 6.0 / 25);
  expectShare(enemies.at(0), kRolls, 2.0 / 25);
  // Three keys in each map add up to six; an object at any other x would make a seventh.
  EXPECT_EQ(balloons.size() + enemies.size(), 6u) << "only the three lane positions are used";
  // The clock has stood still since before the rolls, so the runner is still where it was when the
  // enemy was placed.
  const float ahead = process.runtime.findWithTag("Enemy")->transform().position().z -
                      process.runner()->transform().position().z;
  EXPECT_NEAR(ahead, 750, 0.5f);
}

TEST(SplashrunRunManager, PowerUpRollPlacesOnSixOfNineAndNoneInTheBonusStage) {
  SplashrunProcess process;
  Level_Manager_Script& m = process.startRun();
  process.runtime.setTimeScale(0);
  m.Power_Ups = {marker("Power_Ups")};
  for (engine::Object* o : process.runtime.findAllWithTag("Power_Ups")) process.runtime.destroy(*o);
  process.harness.frames(1);
  constexpr int kRolls = 2700;
  for (int i = 0; i < kRolls; ++i) m.Creat_Power_Ups();
  const auto placed = countByLane(process.runtime, "Power_Ups");
  // Two of nine outcomes for each lane make about 600 of 2700 rolls, with a sigma near 21.6. The
  // remaining third of the rolls places nothing.
  for (float lane : {-5.0f, 0.0f, 5.0f}) expectShare(placed.at(lane), kRolls, 2.0 / 9);

  for (engine::Object* o : process.runtime.findAllWithTag("Power_Ups")) process.runtime.destroy(*o);
  process.harness.frames(1);
  m.Is_Take_Bigger_Bonus = true;
  // A roll places nothing one time in three even outside the stage, so a single empty roll would
  // prove little; 200 in a row cannot be put down to chance.
  for (int i = 0; i < 200; ++i) m.Creat_Power_Ups();
  EXPECT_TRUE(process.runtime.findAllWithTag("Power_Ups").empty());
}

TEST(SplashrunRunManager, AWallWaitsForTheLastOneAndNeverComesInTheBonusStage) {
  struct Case {
    bool canSpawn, bonus, placed;
  };
  // The last row shows that the bonus stage wins even when the way is free for a new wall.
  for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
    SplashrunProcess process;
    Level_Manager_Script& m = process.startRun();
    process.runtime.setTimeScale(0);
    m.Walls = {marker("Walls")};
    for (engine::Object* o : process.runtime.findAllWithTag("Walls")) process.runtime.destroy(*o);
    process.harness.frames(1);
    m.Is_Wall_Can_Spawn = c.canSpawn;
    m.Is_Take_Bigger_Bonus = c.bonus;
    m.Create_Walls();
    const auto walls = process.runtime.findAllWithTag("Walls");
    ASSERT_EQ(walls.size(), c.placed ? 1u : 0u) << c.canSpawn << c.bonus;
    if (!c.placed) continue;
    // Placing a wall takes the permission away, which is what makes the next one wait.
    EXPECT_FALSE(m.Is_Wall_Can_Spawn);
    // Walls come in at 1500, twice the distance of the enemies and balloons.
    EXPECT_NEAR(walls[0]->transform().position().z - process.runner()->transform().position().z, 1500, 0.5f);
  }
}

TEST(SplashrunRunManager, ARunStartsWithFifteenBalloonsAndOnePickUpAhead) {
  SplashrunProcess process;
  process.open();
  Level_Manager_Script& m = *process.manager();
  EXPECT_EQ(m.Water_Baloons_Int, 15);
  const auto pickUps = process.runtime.findAllWithTag("Water_Baloon");
  ASSERT_FALSE(pickUps.empty());
  // The pick-ups hang under a common parent that carries the row's position, so lane and distance
  // are read from the parent and not from a single balloon.
  const engine::Object* row = pickUps.front()->parent();
  EXPECT_FLOAT_EQ(row->transform().position().x, 0);
  EXPECT_NEAR(row->transform().position().z - process.runner()->transform().position().z, 750, 1);
  // Seen from the camera behind the runner, a placement lies inside the view, deep in the haze
  // that thickens to the far clip: it comes out of the fog rather than popping in.
  const engine::Object* eye = process.runtime.find("Main Camera");
  ASSERT_NE(eye, nullptr);
  const auto& camera = *eye->get<engine::Camera>();
  // The haze depends on the distance from the camera, which stands behind the runner, so the 750
  // measured from the runner cannot be used here.
  const float seen = row->transform().position().z - eye->transform().position().z;
  EXPECT_LT(seen, camera.farClip);
  // fogStart is a fraction of the far clip, and the quotient runs from 0 where the haze begins to
  // 1 at the far clip. With a far clip of 1000 and a fogStart of 0.5, for instance, an object at
  // 960 gives 460 / 500 = 0.92.
  EXPECT_GT((seen - camera.fogStart * camera.farClip) / (camera.farClip * (1 - camera.fogStart)), 0.9f);
  EXPECT_TRUE(process.runtime.find("popUpMenu")) << "the first visit shows the pop-up";
  EXPECT_EQ(process.settings.getInt("popup_splashrun"), 1);

  // The settings outlive the scene, so the mark stored by the first visit is found when the second
  // one opens.
  process.open();
  EXPECT_FALSE(process.runtime.find("popUpMenu")) << "the next visit does not";
}

TEST(SplashrunRunManager, BeforeTheTutorialNothingIsPlacedOrScoredWhileTheRunnerRuns) {
  SplashrunProcess process;
  Level_Manager_Script& m = process.startRun(false);
  const float from = process.runner()->transform().position().z;
  // A balloon that is picked up leaves this count and raises Water_Baloons_Int above its starting
  // 15. The sum of both therefore stays the same unless a new row is placed.
  const std::size_t pickUps = process.runtime.findAllWithTag("Water_Baloon").size();
  process.harness.seconds(12);
  EXPECT_EQ(m.High_Score_Count, 0);
  // More than 1000 units is well past the first row at 750, so the row has really been run
  // through.
  EXPECT_GT(process.runner()->transform().position().z - from, 1000);
  // The first row was run through; no other was placed.
  EXPECT_EQ(process.runtime.findAllWithTag("Water_Baloon").size() + (m.Water_Baloons_Int - 15), pickUps);
  for (const char* tag : {"Enemy", "Walls", "Power_Ups", "Cars"}) {
    EXPECT_TRUE(process.runtime.findAllWithTag(tag).empty()) << tag;
  }
  EXPECT_TRUE(process.runtime.find("Tutorial_Image"));
}

TEST(SplashrunRunManager, EveryHundredPointsBendTheRoadForSevenSecondsButNotAHundredJumpedOver) {
  SplashrunProcess process;
  Level_Manager_Script& m = process.startRun();
  auto* bend = process.runtime.findObjectOfType<engine::CurvedWorld>();
  ASSERT_NE(bend, nullptr);
  // With the clock stopped no timer can add a point between setting 99 and the direct call, so the
  // score lands on exactly 100.
  process.runtime.setTimeScale(0);
  m.High_Score_Count = 99;
  m.HighScore_Counter();
  EXPECT_EQ(m.High_Score_Count, 100);
  EXPECT_TRUE(m.curveDegıstır);
  process.runtime.setTimeScale(1);
  process.harness.seconds(3.5);
  // Taken as a copy, since the bend goes on changing in the frames that follow.
  const engine::Vec2 midway = bend->bend;
  EXPECT_TRUE(midway.x != 0 || midway.y != 0);
  EXPECT_GE(midway.x, -0.25f);
  EXPECT_LE(midway.x, 0.3f);
  // Together with the 3.5 s before, this makes 7.1 s, just past the end of the change.
  process.harness.seconds(3.6);
  EXPECT_FALSE(m.curveDegıstır) << "the change is over after 7 s";

  // A knock-away carries the score from 198 to 203: no change for 200.
  m.High_Score_Count = 198;
  // The points are added around the counter, so it never lands on 200. Two seconds at 10 points a
  // second then lead to about 223, far enough from 300 that no other hundred can bend the road.
  m.High_Score_Count += 5;
  process.harness.seconds(2);
  EXPECT_GT(m.High_Score_Count, 203);
  EXPECT_LT(m.High_Score_Count, 300);
  EXPECT_FALSE(m.curveDegıstır);
}

TEST(SplashrunRunManager, TheBestScoreIsStoredAndSentOnlyWhenBeaten) {
  struct Case {
    int stored, score;
    bool committed;
  };
  // Equalling the best is not beating it: 50 against 50 writes nothing, 51 does, and a run without
  // points does not replace an empty record.
  for (const Case c : {Case{50, 50, false}, Case{50, 51, true}, Case{0, 0, false}}) {
    SplashrunProcess process;
    process.signIn("deniz");
    process.addCloudWriter();
    process.settings.setInt("High_Score_Index", c.stored);
    // Storing the old best is a write as well, so the count is taken after it and only the
    // difference belongs to the run.
    const int writesBefore = process.settings.writesOf("High_Score_Index");
    Level_Manager_Script& m = process.startRun();
    m.High_Score_Count = c.score;
    m.Restart();
    process.harness.frames(2);
    EXPECT_EQ(process.settings.writesOf("High_Score_Index") - writesBefore, c.committed ? 1 : 0) << c.score;
    EXPECT_EQ(process.settings.getInt("High_Score_Index"), c.committed ? c.score : c.stored);
    ASSERT_EQ(process.documents.writes().size(), c.committed ? 1u : 0u);
    if (c.committed) {
      EXPECT_EQ(process.documents.writes()[0].collection, "splashrun2");
      // The manager is fetched anew because Restart() has reloaded the scene and m refers to the
      // one before.
      EXPECT_EQ(process.manager()->High_Score_Count, 0) << "the scene was reloaded for a new run";
    }
  }
}

// The score document carries the run's play time on the game clock: a pause does not count.
TEST(SplashrunRunManager, TheSentScoreCarriesTheRunsPlayTime) {
  SplashrunProcess process;
  process.signIn("deniz");
  process.addCloudWriter();
  Level_Manager_Script& m = process.startRun();
  process.harness.seconds(12);
  ASSERT_TRUE(process.harness.press("PauseButton"));
  process.harness.seconds(5);
  ASSERT_TRUE(process.harness.press("Continue_Game_OnPause"));
  process.harness.seconds(8);
  // Read before Restart(), which resets the score for the new run.
  const int score = m.High_Score_Count;
  m.Restart();
  process.harness.frames(2);
  ASSERT_EQ(process.documents.writes().size(), 1u);
  // Both stay empty when the document lacks the field, so a missing one fails the checks below
  // instead of passing unnoticed.
  std::optional<platform::Value> sentScore, gametime;
  for (const platform::Field& field : process.documents.writes()[0].fields) {
    if (field.name == "score") sentScore = field.value;
    if (field.name == "gametime") gametime = field.value;
  }
  // The value is a variant, so this compares the stored type as well as the number.
  EXPECT_EQ(sentScore, platform::Value(std::int32_t{score}));
  ASSERT_TRUE(gametime && std::holds_alternative<std::int32_t>(*gametime));
  // 12 s before the pause and 8 s after it make 20; the 5 s in between are left out.
  EXPECT_EQ(std::get<std::int32_t>(*gametime), 20);
  EXPECT_NEAR(score, 200, 2) << "10 points a second of the same clock";
}

TEST(SplashrunRunManager, TheTripledScoreCommitsWhenItBeatsTheBestAndThePauseRestartLosesTheRun) {
  SplashrunProcess process;
  process.settings.setInt("High_Score_Index", 100);
  // A pointer and not a reference, because each startRun() below brings a new manager to point to.
  Level_Manager_Script* m = &process.startRun();
  m->High_Score_Count = 30;
  m->MultipleScore_Reward();  // 90: not a new best
  process.harness.frames(2);
  EXPECT_EQ(process.settings.getInt("High_Score_Index"), 100);

  m = &process.startRun();
  // 400 would beat the stored 100, so the unchanged best shows that this restart drops the score.
  m->High_Score_Count = 400;
  m->Pause_Restart();
  process.harness.frames(2);
  EXPECT_EQ(process.settings.getInt("High_Score_Index"), 100);

  m = &process.startRun();
  m->High_Score_Count = 40;
  // The button only starts the video. Finishing it triples 40 to 120, which beats the stored 100,
  // although 40 alone would not.
  m->MultipleScoreButton();
  ASSERT_TRUE(process.ads.endRewarded(platform::AdOutcome::Finished));
  process.harness.frames(2);
  EXPECT_EQ(process.settings.getInt("High_Score_Index"), 120);
}

}  // namespace
}  // namespace splashrun::test
