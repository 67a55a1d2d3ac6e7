/*
 * Plays out what happens when the runner meets walls, enemies, cars and bosses, in and out of the
 * bonus stage. A test usually empties the road with quietRun, puts templates at chosen distances
 * with placeAhead, then steps frames until the event it waits for or a frame limit. Results are
 * read from the manager's counters and flags, the runner's repeating Shoot_Baloons call and the
 * time scale. Objects that may vanish on the way are held in engine::Ref, which turns false once
 * its object is destroyed.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/physics3d/rigidbody.h"
#include "engine/render/animator.h"
#include "splashrun/enemy_script.h"
#include "splashrun/templates.h"
#include "splashrun_fixture.h"

namespace splashrun::test {
namespace {

// A run in which nothing is placed but what the test places.
Level_Manager_Script& quietRun(SplashrunProcess& process) {
  Level_Manager_Script& m = process.startRun();
  // The spawn lists are emptied before the road is cleared, so nothing new can be placed after the
  // sweep. Settling then lets the removals take effect before the test places its own objects.
  m.Walls.clear();
  m.Enemy_Objects.clear();
  m.Power_Ups.clear();
  m.Water_Baloons.clear();
  for (const char* tag : {"Water_Baloon", "Enemy", "Walls", "Cars", "Power_Ups"}) {
    for (engine::Object* o : process.runtime.findAllWithTag(tag)) process.runtime.destroy(*o);
  }
  process.settle();
  return m;
}

// Places a copy of the template this far ahead of the runner, in the runner's lane.
engine::Object& placeAhead(SplashrunProcess& process, const engine::Template& what, float ahead) {
  Level_Manager_Script& m = *process.manager();
  const engine::Vec3 at = process.runner()->transform().position();
  m.Object_Spawner(what, at.x, at.z + ahead);
  engine::Object* placed = nullptr;
  // The copy is looked up among the root objects by its template's name, and the last match wins.
  // So with several copies of one template on the road, the newest has to come last among the
  // roots.
  for (engine::Object* root : process.runtime.roots()) {
    if (root->name() == what.name) placed = root;
  }
  return *placed;
}

// Both parts are needed: a fatal hit stops time at once but the panel opens a beat later, so
// during that beat this is still false.
bool gameOver(SplashrunProcess& process) {
  return process.runtime.timeScale() == 0 && process.runtime.find("Continue_Panel");
}

TEST(SplashrunHits, NeededBalloonsGrowWithTheEngagements) {
  struct Case {
    int level;
    bool boss;
    int low, high;
  };
  // The levels sit on both sides of each step, 2 and 3 as well as 5 and 6, for walls and bosses
  // alike. Level 40 shows that the wall's highest band does not keep growing.
  const Case cases[] = {{1, false, 5, 7},   {2, false, 5, 7},    {3, false, 8, 11}, {5, false, 8, 11},
                        {6, false, 12, 15}, {40, false, 12, 15}, {1, true, 1, 1},   {2, true, 1, 1},
                        {3, true, 2, 3},    {5, true, 2, 3},     {6, true, 4, 6},   {9, true, 4, 6}};
  for (const Case& c : cases) {
    const NeededBalloons needed = neededBalloons(c.level, c.boss);
    EXPECT_EQ(needed.low, c.low) << c.level << (c.boss ? " boss" : " wall");
    EXPECT_EQ(needed.high, c.high) << c.level << (c.boss ? " boss" : " wall");
  }
}

TEST(SplashrunHits, AWallBreaksWhenTheBalloonsCarriedCoverWhatItNeeds) {
  SplashrunProcess process;
  Level_Manager_Script& m = quietRun(process);
  // Set by hand so that the check at the end proves that breaking the wall turns it on again.
  m.Is_Wall_Can_Spawn = false;
  engine::Ref<engine::Object> wall = placeAhead(process, templates::wall(), 150);
  bool effectSeen = false;
  int needed = 0;
  for (int frame = 0; frame < 180 && wall; ++frame) {
    process.harness.frames(1);
    // Keeps the first reading after the runner enters the zone, because the count falls with the
    // throws. A wall that asks for 5 may therefore already read 4.
    if (process.runner()->Level_Index == 1 && needed == 0) needed = m.Needs_Water_Baloon_Count;
    effectSeen |= process.runtime.find("Break_Effect") != nullptr;
  }
  // The loop ends as soon as the wall is gone, so one more frame is given for the effect to be
  // found.
  process.harness.frames(1);
  effectSeen |= process.runtime.find("Break_Effect") != nullptr;
  EXPECT_FALSE(wall) << "the wall broke";
  EXPECT_TRUE(effectSeen);
  EXPECT_GE(needed, 4) << "a first wall asks 5 to 7 (one may already be thrown)";
  EXPECT_FALSE(gameOver(process));
  EXPECT_TRUE(m.Is_Wall_Can_Spawn);
  EXPECT_FALSE(process.runner()->isInvoking("Shoot_Baloons")) << "the duel is over";
  EXPECT_LT(m.Water_Baloons_Int, 15) << "balloons were thrown";
}

TEST(SplashrunHits, TooFewBalloonsShowTheWarningAndTheWallEndsTheRun) {
  SplashrunProcess process;
  Level_Manager_Script& m = quietRun(process);
  // Three is below the 5 that a first wall asks for at the least, so the duel cannot be won. All
  // three are still thrown, which leaves the count at 0.
  m.Water_Baloons_Int = 3;
  engine::Ref<engine::Object> wall = placeAhead(process, templates::wall(), 150);
  bool warned = false;
  for (int frame = 0; frame < 180 && !gameOver(process); ++frame) {
    process.harness.frames(1);
    // Gathered over all frames, since the warning need not still be showing when the panel opens.
    warned |= process.runtime.find("Baloon_Error") != nullptr;
  }
  EXPECT_TRUE(gameOver(process));
  EXPECT_TRUE(warned);
  EXPECT_EQ(m.Water_Baloons_Int, 0);
  EXPECT_TRUE(wall);
}

TEST(SplashrunHits, TheBonusStageKnocksObstaclesAwayForFiveOrTenPoints) {
  std::set<int> gains;
  // A knock-away gives 0, 5 or 10 points by chance, so many seeds are played and the set at the
  // end must hold exactly these three gains.
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    SplashrunProcess process(seed);
    Level_Manager_Script& m = quietRun(process);
    m.Is_Passed_Tutorial = false;  // the score counter stands still: only knock-aways count
    m.Start_Bonus_Timer();
    const int before = m.High_Score_Count;
    // Before the run's first speed-up the stage runs at 20.
    engine::Ref<engine::Object> enemy = placeAhead(process, templates::enemy(), 12);
    const std::size_t buzzes = process.device.feedback().size();
    process.harness.seconds(1);
    ASSERT_FALSE(gameOver(process));
    ASSERT_TRUE(enemy) << "a knocked obstacle is removed 5 s later, not at once";
    ASSERT_NE(enemy->get<engine::Rigidbody>(), nullptr);
    // Placed only 12 ahead, the enemy can be over 40 ahead of a moving runner only if the hit
    // flung it forward.
    EXPECT_GT(enemy->transform().position().z - process.runner()->transform().position().z, 40)
        << "it flies off";
    const int gain = m.High_Score_Count - before;
    gains.insert(gain);
    const std::string text = m.Bonus_HighScore_Texts->get<engine::Label>()->text;
    const std::string state = m.Bonus_HighScore_Texts->get<engine::Animator>()->currentState();
    // The label is compared only after a gain; with none, the animator has to stay in its "Empty"
    // state instead.
    if (gain != 0) {
      EXPECT_EQ(text, gain == 5 ? "5X" : "10X");
    }
    EXPECT_EQ(state, gain == 0 ? "Empty" : "Text_Anim");
    EXPECT_EQ(process.device.feedback().size(), buzzes + 1) << "every knock-away vibrates";
    // This brings the time since placing to 5.5 s, enough for the short run-up and the 5 s before
    // removal.
    process.harness.seconds(4.5);
    EXPECT_FALSE(enemy);
  }
  EXPECT_EQ(gains, (std::set<int>{0, 5, 10}));
}

TEST(SplashrunHits, ACarKnockedAwayFliesUpAndOff) {
  SplashrunProcess process;
  Level_Manager_Script& m = quietRun(process);
  m.Start_Bonus_Timer();
  engine::Ref<engine::Object> car = placeAhead(process, templates::car(), 60);
  float highest = 0;
  for (int frame = 0; frame < 90; ++frame) {
    process.harness.frames(1);
    // The car may be removed during the loop; it then counts as height 0, which leaves the maximum
    // as it was.
    highest = std::max(highest, car ? car->transform().position().y : 0);
  }
  EXPECT_FALSE(gameOver(process));
  EXPECT_GT(highest, 3);
}

TEST(SplashrunHits, TheOneContinueEndsTheDuelClearsTheRoadAndSwapsTheButtons) {
  SplashrunProcess process;
  Level_Manager_Script& m = quietRun(process);
  // The wall's zone starts the throwing, and the enemy 30 units before the wall ends the run while
  // the duel is still on. That gives the continue a live duel to stop.
  placeAhead(process, templates::wall(), 260);
  placeAhead(process, templates::enemy(), 230);  // inside the wall's zone
  Player_Script& runner = *process.runner();
  bool duel = false;
  for (int frame = 0; frame < 240 && !gameOver(process); ++frame) {
    process.harness.frames(1);
    duel |= runner.isInvoking("Shoot_Baloons");
  }
  ASSERT_TRUE(gameOver(process));
  ASSERT_TRUE(duel);
  ASSERT_TRUE(process.runtime.find("continueButton"));

  ASSERT_TRUE(process.harness.press("continueButton"));
  // The reward is granted only when the video has been watched to its end, so the ad is finished
  // by the script before the frames that apply it.
  ASSERT_TRUE(process.ads.endRewarded(platform::AdOutcome::Finished));
  process.harness.frames(2);
  EXPECT_EQ(process.runtime.timeScale(), 1);
  EXPECT_FALSE(process.runtime.find("Continue_Panel"));
  EXPECT_FALSE(runner.isInvoking("Shoot_Baloons")) << "nothing is left to throw at";
  for (const char* tag : {"Walls", "Cars", "Enemy", "Enemy_Wall", "Water_Baloon", "Player_Ball"}) {
    EXPECT_TRUE(process.runtime.findAllWithTag(tag).empty()) << tag;
  }
  EXPECT_TRUE(m.Is_Wall_Can_Spawn);
  EXPECT_FALSE(m.continueButton->activeSelf());
  EXPECT_TRUE(m.multipleScoreButton->activeSelf());
  // A count that stays the same for a second shows that no throw is still scheduled.
  const int balloons = m.Water_Baloons_Int;
  process.harness.seconds(1);
  EXPECT_EQ(m.Water_Baloons_Int, balloons);

  // A second game over: the reward has nothing left to give.
  placeAhead(process, templates::enemy(), 60);
  // One second is for reaching the enemy 60 units ahead, and the beat is for the panel that
  // follows the hit.
  process.harness.seconds(1 + Player_Script::kGameOverBeat);
  ASSERT_TRUE(gameOver(process));
  runner.ContinueReward();
  process.harness.frames(1);
  EXPECT_TRUE(gameOver(process));
}

// A fatal hit stops the world at once; the panel, with the best as it stands after the run,
// comes a beat later.
TEST(SplashrunHits, TheGameOverPanelComesABeatAfterTheHitAndShowsTheBest) {
  struct Case {
    int stored, score;
    const char* best;
  };
  for (const Case c : {Case{500, 120, "500"}, Case{50, 120, "120"}}) {
    SplashrunProcess process;
    // Stored before the run is started, so the run finds it as the best so far. The two cases
    // cover a best that stands, 500 over 120, and one that is beaten, 120 over 50.
    process.settings.setInt("High_Score_Index", c.stored);
    Level_Manager_Script& m = quietRun(process);
    placeAhead(process, templates::enemy(), 10);
    for (int frame = 0; frame < 60 && process.runtime.timeScale() > 0; ++frame) process.harness.frames(1);
    ASSERT_EQ(process.runtime.timeScale(), 0);
    // Set while time stands still, so the running score cannot change it before the panel reads
    // it.
    m.High_Score_Count = c.score;
    const float z = process.runner()->transform().position().z;
    // The two waits bracket the beat: 0.1 s before its end there must be no panel, and 0.1 s after
    // it there must be one.
    process.harness.seconds(Player_Script::kGameOverBeat - 0.1);
    EXPECT_FALSE(process.runtime.find("Continue_Panel")) << "the hit is seen first";
    EXPECT_FLOAT_EQ(process.runner()->transform().position().z, z) << "and the world stands still";
    ASSERT_TRUE(process.harness.press("PauseButton"));
    EXPECT_FALSE(process.runtime.find("Pause_Panel")) << "a stopped game has nothing to pause";
    process.harness.seconds(0.2);
    ASSERT_TRUE(gameOver(process));
    EXPECT_EQ(m.Continue_Best_Text->text, c.best);
  }
}

TEST(SplashrunHits, ABossZoneStartsTheThrowingOfItsOwnBossOnly) {
  SplashrunProcess process;
  quietRun(process);
  engine::Object& boss = placeAhead(process, templates::boss(), 300);
  // Moved 5 sideways into the next lane, so the runner enters the boss's zone without running into
  // the boss.
  boss.transform().setPosition(boss.transform().position() + engine::Vec3{-5, 0, 0});
  // Made later, the lane enemy is the most recently created enemy.
  engine::Object& later = placeAhead(process, templates::enemy(), 900);
  later.transform().setPosition(later.transform().position() + engine::Vec3{5, 0, 0});
  // Confirms the setup: instance() gives the later enemy, so a zone that asked it for its boss
  // would start the wrong one throwing.
  ASSERT_EQ(Enemy_Script::instance(process.runtime), later.get<Enemy_Script>());
  engine::Ref<Enemy_Script> bossScript(boss.get<Enemy_Script>());
  for (int frame = 0; frame < 120 && !process.runner()->Is_in_Boss; ++frame) process.harness.frames(1);
  ASSERT_TRUE(process.runner()->Is_in_Boss);
  EXPECT_TRUE(bossScript->isInvoking("Enemy_Shoot_Baloon"));
  EXPECT_FALSE(later.get<Enemy_Script>()->isInvoking("Enemy_Shoot_Baloon"));

  process.harness.frames(2);
  engine::Ref<engine::Object> thrown = process.runtime.find("Enemy_Balloon");
  ASSERT_TRUE(thrown);
  process.harness.seconds(5.1);
  EXPECT_FALSE(thrown) << "enemy balloons live 5 s";
}

TEST(SplashrunHits, AnEnemyClearsTheWallItStandsIn) {
  SplashrunProcess process;
  quietRun(process);
  engine::Ref<engine::Object> wall = placeAhead(process, templates::wall(), 400);
  engine::Object& enemy = placeAhead(process, templates::enemy(), 400);
  // Still at the wall's distance but out of the runner's lane. At 400 ahead the runner is nowhere
  // near, so only the enemy can have removed the wall.
  enemy.transform().setPosition(enemy.transform().position() + engine::Vec3{5, 0, 0});
  process.harness.frames(3);
  EXPECT_FALSE(wall) << "the enemy's solid shape touched the wall";
  EXPECT_FALSE(gameOver(process));
}

// The runner passes a boss in another lane with no balloon to throw: the duel ends there,
// and with it the warning, instead of lasting until the next wall.
TEST(SplashrunHits, ADuelEndsOnceItsEnemyIsBehindTheRunner) {
  SplashrunProcess process;
  Level_Manager_Script& m = quietRun(process);
  // With no balloons the boss cannot be beaten, so only passing it can end the duel.
  m.Water_Baloons_Int = 0;
  engine::Object& boss = placeAhead(process, templates::boss(), 200);
  boss.transform().setPosition(boss.transform().position() + engine::Vec3{-5, 0, 0});
  Player_Script& runner = *process.runner();
  for (int frame = 0; frame < 120 && !runner.Is_in_Boss; ++frame) process.harness.frames(1);
  ASSERT_TRUE(runner.Is_in_Boss);
  process.harness.frames(2);
  EXPECT_TRUE(m.Baloon_Error->activeSelf());
  // Runs until the runner is level with the boss or beyond; the 0.2 s afterwards give the
  // repeating throw time to notice it.
  for (int frame = 0; frame < 180 && runner.transform().position().z < boss.transform().position().z;
       ++frame) {
    process.harness.frames(1);
  }
  process.harness.seconds(0.2);
  EXPECT_FALSE(runner.isInvoking("Shoot_Baloons"));
  EXPECT_FALSE(runner.Is_in_Boss);
  EXPECT_FALSE(m.Baloon_Error->activeSelf());
  EXPECT_FALSE(gameOver(process));
  // Balloons are handed out only now, because with a count of 0 a throw that was still scheduled
  // would not show.
  m.Water_Baloons_Int = 10;
  process.harness.seconds(1);
  EXPECT_EQ(m.Water_Baloons_Int, 10) << "nothing is thrown away behind the runner";
}

TEST(SplashrunHits, AThrowAtAZoneWhoseEnemyIsGoneEndsTheDuel) {
  SplashrunProcess process;
  quietRun(process);
  engine::Ref<engine::Object> wall = placeAhead(process, templates::wall(), 120);
  Player_Script& runner = *process.runner();
  for (int frame = 0; frame < 120 && !runner.isInvoking("Shoot_Baloons"); ++frame) process.harness.frames(1);
  ASSERT_TRUE(runner.isInvoking("Shoot_Baloons"));
  // Taken away from outside while the duel runs, so neither a break nor a collision has ended it.
  // The repeating throw itself has to find the target gone, stop, and clear the runner's wall
  // flag.
  process.runtime.destroy(*wall);
  process.harness.seconds(0.2);  // the next throws find no target
  EXPECT_FALSE(runner.isInvoking("Shoot_Baloons"));
  EXPECT_FALSE(runner.Is_in_Wall);
}

}  // namespace
}  // namespace splashrun::test
