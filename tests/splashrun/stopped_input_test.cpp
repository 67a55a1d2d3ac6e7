// Presses made while the game is stopped (pause, game-over panel) are not kept and acted on
// when it goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/script_runner.h"
#include "runcheck/hub_process.h"
#include "splashrun/templates.h"
#include "splashrun_fixture.h"
#include "tests/support/temp_folder.h"

namespace splashrun::test {
namespace {

using engine::Key;

// The highest the runner gets over `seconds` of play.
float highestOver(engine::Harness& harness, const Player_Script& runner, double seconds) {
  float highest = runner.transform().position().y;
  for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
    harness.frames(1);
    highest = std::max(highest, runner.transform().position().y);
  }
  return highest;
}

// One jump from the ground rises some 11 units; a stack of them would throw the runner far higher.
constexpr float kOneJumpAtMost = 14;

TEST(SplashrunStoppedInput, SwipesDuringAPauseAreDroppedAndOneJumpAfterItIsOneJump) {
  SplashrunProcess p;
  p.startRun();
  p.settle();
  Player_Script& runner = *p.runner();
  ASSERT_TRUE(p.harness.press("PauseButton"));
  for (int i = 0; i < 6; ++i) p.swipe(Key::Up);
  p.swipe(Key::Left);
  p.swipe(Key::Down);
  ASSERT_TRUE(p.harness.press("Continue_Game_OnPause"));
  EXPECT_LT(highestOver(p.harness, runner, 2), runner.First_Transform_Y + 0.2f) << "no jump was kept";
  EXPECT_EQ(runner.desiredLane, 1) << "no lane change was kept";
  EXPECT_FALSE(runner.Is_Rolling);

  // Going on, a jump is one jump, however many presses come before the physics step takes it.
  p.harness.keyDown(Key::Up);
  p.harness.frames(1);
  runner.Jump();
  runner.Jump();
  p.harness.keyUp(Key::Up);
  EXPECT_LT(highestOver(p.harness, runner, 2), runner.First_Transform_Y + kOneJumpAtMost);
}

TEST(SplashrunStoppedInput, KeysOnTheGameOverPanelAreNotAppliedAfterTheContinue) {
  SplashrunProcess p;
  Level_Manager_Script& m = p.startRun();
  p.settle();
  Player_Script& runner = *p.runner();
  m.Object_Spawner(templates::enemy(), m.Middle, runner.transform().position().z + 8);
  p.harness.seconds(0.5);
  ASSERT_EQ(p.runtime.timeScale(), 0) << "the enemy ended the run";
  for (int i = 0; i < 6; ++i) p.swipe(Key::Up);
  p.swipe(Key::Right);
  p.harness.seconds(Player_Script::kGameOverBeat);  // the panel comes after the beat
  ASSERT_TRUE(p.harness.press("continueButton"));
  p.harness.frames(1);
  ASSERT_TRUE(p.ads.endRewarded(platform::AdOutcome::Finished));
  EXPECT_LT(highestOver(p.harness, runner, 2), runner.First_Transform_Y + 0.2f);
  EXPECT_EQ(runner.desiredLane, 1);
}

// The same, as a player at the hub's automation runner does it: into Splashrun from the
// Lanedash menu, pause, six jumps, "DEVAM ET".
TEST(SplashrunStoppedInput, AScriptedPauseWithSixJumpsLeavesTheRunnerOnTheRoad) {
  testing_support::TempFolder folder;
  hub::Config config;
  config.dataDir = folder.path();
  config.cloudLatencySeconds = 0;
  runcheck::HubProcess hub(config, true);
  hub.runtime().log().setEcho(false);
  hub.runtime().start();
  engine::Harness harness(hub.runtime());
  std::ostringstream out;
  app::ScriptRunner runner(harness, out);
  std::istringstream script(R"(setting Tutorial_Index 1
setting popup_splashrun 1
seconds 2
press SplashrunButton
wait-until-scene Splashrun 3
frames 2
press Start_Panels
press PlayButton
seconds 1
press PauseButton
key press Up
key press Up
key press Up
key press Up
key press Up
key press Up
press Continue_Game_OnPause
)");
  std::string error;
  ASSERT_TRUE(runner.run(script, error)) << error;
  Player_Script* player = Player_Script::instance(hub.runtime());
  ASSERT_NE(player, nullptr);
  EXPECT_LT(highestOver(harness, *player, 3), player->First_Transform_Y + 0.2f);
  const Level_Manager_Script* m = Level_Manager_Script::instance(hub.runtime());
  ASSERT_NE(m, nullptr);
  EXPECT_LT(m->High_Score_Count, 60) << "the score counts 10 a second, not more";
}

}  // namespace
}  // namespace splashrun::test
