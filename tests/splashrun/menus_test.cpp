/*
 * Drives the game's menus through button presses, key strokes, stored settings and ended videos,
 * then checks what is shown, stored and running. Tests that depend on stored choices write them
 * before open(), since the scene takes them up as it opens. A rewarded video stays pending until
 * endRewarded() gives it an outcome, so a test decides whether the reward is earned. Frames are
 * run between an action and those checks that need the scripts to have reacted. The last part
 * plays the same run at two frame rates and compares the measures.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/animator.h"
#include "hub/config.h"
#include "hub/game_manager.h"
#include "splashrun/audio_manager.h"
#include "splashrun/cost_manager_script.h"
#include "splashrun_fixture.h"

namespace splashrun::test {
namespace {

// Returns the index of the bonus button that is switched on, or -1 when there is none. A second
// one is recorded as a failure without stopping the search, so the last one found is returned
// then.
int shownBonusButton(const Level_Manager_Script& m) {
  int shown = -1;
  for (std::size_t i = 0; i < m.Bonus_Character_Buttons.size(); ++i) {
    if (!m.Bonus_Character_Buttons[i]->activeSelf()) continue;
    if (shown >= 0) ADD_FAILURE() << "two bonus buttons shown";
    shown = static_cast<int>(i);
  }
  return shown;
}

TEST(SplashrunMenus, ABonusCharacterComesOnlyWithAWatchedVideo) {
  struct Case {
    const char* pressed;
    platform::AdOutcome outcome;
    int shown;
  };
  // Only the first row earns the character. The last one declines the offer, and its Finished
  // outcome shows that without a video there is nothing to reward.
  for (const Case c : {Case{"Watch_Adds_Button", platform::AdOutcome::Finished, 2},
                       Case{"Watch_Adds_Button", platform::AdOutcome::ClosedEarly, -1},
                       Case{"Watch_Adds_Button", platform::AdOutcome::Failed, -1},
                       Case{"Bonus_CloseButton", platform::AdOutcome::Finished, -1}}) {
    SplashrunProcess process;
    process.settings.setInt("Tutorial_Index", 1);
    process.open();
    ASSERT_TRUE(process.harness.press("Start_Panels"));
    // Object names count from 1 and the lists from 0, so button 3 belongs to index 2 in the
    // previews, the characters and the in-run buttons.
    ASSERT_TRUE(process.harness.press("Bonus_Character_Button_3"));
    Level_Manager_Script& m = *process.manager();
    EXPECT_TRUE(m.Bonus_Preview_Characters[2]->activeSelf());
    EXPECT_FALSE(m.Bonus_Preview_Characters[0]->activeSelf());
    ASSERT_TRUE(process.harness.press(c.pressed));
    // The result tells whether a video was waiting to end. Closing the offer starts none, so it is
    // false in that row.
    const bool video = process.ads.endRewarded(c.outcome);
    // The std::string makes this a comparison of the text; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(video, c.pressed == std::string("Watch_Adds_Button")) << c.pressed;
    process.harness.frames(1);
    EXPECT_TRUE(m.Play_Panel->activeSelf()) << "back in the menu whatever the video did";
    EXPECT_FALSE(m.Bonus_Preview_Characters[2]->activeSelf());
    ASSERT_TRUE(process.harness.press("PlayButton"));
    // The menu looks the same after every outcome. The reward becomes visible only here, as a
    // button inside the run.
    EXPECT_EQ(shownBonusButton(m), c.shown);
    if (c.shown < 0) continue;

    // The in-run button starts the stage with that character.
    ASSERT_TRUE(process.harness.press("Bonus_Character_3"));
    process.harness.frames(2);
    EXPECT_TRUE(m.Is_Take_Bigger_Bonus);
    EXPECT_TRUE(m.Bonus_Characters[2]->activeSelf());
    EXPECT_EQ(m.Bonus_Characters[2]->get<engine::Animator>()->currentState(), "Sprint");
    // The bonus character takes the place of the selected one, so the two must not be visible
    // together.
    EXPECT_FALSE(process.runner()->selectedCharacter()->activeSelf());
    EXPECT_EQ(shownBonusButton(m), -1);
  }
}

TEST(SplashrunMenus, StoredSelectionsOutsideTheListsFallBackToTheFirst) {
  struct Case {
    int character, city, expectedCharacter, expectedCity;
  };
  // The first row proves that valid choices are kept. The other two put each selection once above
  // its list and once below zero, paired crosswise so that each fallback is seen for both kinds of
  // bad value.
  for (const Case c : {Case{2, 1, 2, 1}, Case{9, -3, 0, 0}, Case{-1, 7, 0, 0}}) {
    SplashrunProcess process;
    process.settings.setInt("CharacterSelected", c.character);
    process.settings.setInt("CitySelected", c.city);
    process.open();
    const Cost_Manager_Script& selector = *Cost_Manager_Script::instance(process.runtime);
    EXPECT_EQ(selector.CharacterIndex, c.expectedCharacter);
    EXPECT_EQ(selector.City_Index, c.expectedCity);
    for (std::size_t i = 0; i < selector.CharacterList.size(); ++i) {
      // Comparing every entry with the expected index proves that exactly one is shown, not merely
      // that the right one is.
      EXPECT_EQ(selector.CharacterList[i]->activeSelf(), static_cast<int>(i) == c.expectedCharacter);
    }
    for (std::size_t i = 0; i < selector.CityList.size(); ++i) {
      EXPECT_EQ(selector.CityList[i]->activeSelf(), static_cast<int>(i) == c.expectedCity);
    }
    // This gives the runner time to take over the selected character and the animator time to
    // reach the menu's dance.
    process.harness.seconds(0.5);
    EXPECT_EQ(process.runner()->selectedCharacter(), selector.CharacterList[c.expectedCharacter].get());
    EXPECT_EQ(process.runner()->selectedCharacter()->get<engine::Animator>()->currentState(), "Dance");
  }
}

TEST(SplashrunMenus, BrowsingWrapsAndOnlyTheConfirmedChoiceIsStored) {
  SplashrunProcess process;
  process.open();
  ASSERT_TRUE(process.harness.press("Start_Panels"));
  ASSERT_TRUE(process.harness.press("ShopButton"));
  const Cost_Manager_Script& selector = *Cost_Manager_Script::instance(process.runtime);
  const int last = static_cast<int>(selector.CharacterList.size()) - 1;
  // Nothing is stored, so browsing starts at 0. One step left wraps to the last character, the
  // first step right wraps back to 0, and the second reaches 1.
  ASSERT_TRUE(process.harness.press("CharacterLeft"));
  EXPECT_EQ(selector.CharacterIndex, last);
  ASSERT_TRUE(process.harness.press("CharacterRight"));
  ASSERT_TRUE(process.harness.press("CharacterRight"));
  EXPECT_EQ(selector.CharacterIndex, 1);
  ASSERT_TRUE(process.harness.press("CityLeft"));
  // Four browsing steps have been made by now and none may have touched the settings; only
  // SelectButton writes both choices.
  EXPECT_FALSE(process.settings.hasKey("CharacterSelected"));
  ASSERT_TRUE(process.harness.press("SelectButton"));
  EXPECT_EQ(process.settings.getInt("CharacterSelected"), 1);
  EXPECT_EQ(process.settings.getInt("CitySelected"), static_cast<int>(selector.CityList.size()) - 1);
  EXPECT_FALSE(process.manager()->Is_Click_Shop_Button);
  EXPECT_FALSE(process.runtime.find("Shop_Panel"));
}

// An app older than the newest published version stays on the start panel under the update panel,
// whose button opens the store page; a current or newer app goes through, and so does one without
// the hub's record of versions.
TEST(SplashrunMenus, TheStartPanelStopsOnlyAnAppOlderThanTheNewestVersion) {
  struct Case {
    bool versionsKnown;
    float current, newest;
    bool stopped;
  };
  for (const Case c : {Case{false, 0, 0, false}, Case{true, 1.4f, 1.5f, true}, Case{true, 1.5f, 1.5f, false},
                       Case{true, 1.6f, 1.5f, false}}) {
    SCOPED_TRACE("app " + std::to_string(c.current) + ", newest " + std::to_string(c.newest));
    SplashrunProcess process;
    if (c.versionsKnown) {
      // The record has to exist before open() and be kept across loads, or loading the scene would
      // remove it before the start panel is pressed.
      engine::Object& holder = process.runtime.createObject("GameManager");
      process.runtime.keepAcrossLoads(holder);
      auto& versions = holder.add<hub::GameManager>();
      versions.currentVersion = c.current;
      versions.newVersion = c.newest;
    }
    process.open();
    ASSERT_TRUE(process.harness.press("Start_Panels"));
    EXPECT_EQ(process.runtime.find("Start_Panel") != nullptr, c.stopped);
    EXPECT_EQ(process.runtime.find("ForceUpdatePanel") != nullptr, c.stopped);
    if (!c.stopped) continue;
    ASSERT_TRUE(process.harness.press("Guncelle"));
    EXPECT_EQ(process.device.openedUrls(), std::vector<std::string>{hub::Config{}.storePageUrl});
  }
}

TEST(SplashrunMenus, SignUpOpensTheSignInSceneOnlyForANewPlayer) {
  SplashrunProcess process;
  process.open();
  ASSERT_TRUE(process.harness.press("Start_Panels"));
  // Signing in after the scene has opened shows that the button looks at the state at the moment
  // of the press.
  process.signIn("ece");
  // Opening the scene may already have shown adverts, so only the difference made by the press is
  // checked.
  const int ads = process.ads.interstitialsShown();
  ASSERT_TRUE(process.harness.press("RegisterButton"));
  process.harness.frames(1);
  EXPECT_TRUE(process.runtime.find("zatenGirisYaptinPanel"));
  EXPECT_EQ(process.ads.interstitialsShown(), ads);
  EXPECT_EQ(process.runtime.activeSceneName(), "Splashrun");

  // Removing this one key is enough to make the player count as new again, within the same scene.
  process.settings.deleteKey("LoggedIn");
  ASSERT_TRUE(process.harness.press("RegisterButton"));
  process.harness.frames(1);
  EXPECT_EQ(process.runtime.activeSceneName(), "Login New");
}

TEST(SplashrunMenus, TheSoundButtonsSilenceTheMusicForThisRunOnly) {
  SplashrunProcess process;
  process.open();
  ASSERT_TRUE(process.harness.press("Start_Panels"));
  ASSERT_TRUE(process.harness.press("Voice_Turn_On"));
  const AudioManager* music = process.runtime.findObjectOfType<AudioManager>();
  EXPECT_EQ(music->Background_Music->volume, 0);
  EXPECT_TRUE(process.runtime.find("Voice_Turn_Off"));
  // Opening again in the same process keeps the settings, so a volume above zero shows that the
  // silence was not stored. The audio manager is looked up anew because the earlier pointer
  // belongs to the scene that was replaced.
  process.open();
  EXPECT_GT(process.runtime.findObjectOfType<AudioManager>()->Background_Music->volume, 0);
}

TEST(SplashrunMenus, APausedRunStandsStillUntilResumed) {
  SplashrunProcess process;
  Level_Manager_Script& m = process.startRun();
  ASSERT_TRUE(process.harness.press("PauseButton"));
  const int score = m.High_Score_Count;
  const float z = process.runner()->transform().position().z;
  // The harness goes on running frames for these two seconds. Score and position stand still
  // because the game clock does, not because nothing is updated.
  process.harness.seconds(2);
  EXPECT_EQ(m.High_Score_Count, score);
  EXPECT_FLOAT_EQ(process.runner()->transform().position().z, z);
  ASSERT_TRUE(process.harness.press("continue_game"));
  // continue_game resumes only in return for a finished video, whereas Continue_Game_OnPause,
  // pressed further down, resumes without one.
  ASSERT_TRUE(process.ads.endRewarded(platform::AdOutcome::ClosedEarly));
  process.harness.frames(1);
  EXPECT_TRUE(process.runtime.find("Pause_Panel")) << "a video closed early resumes nothing";
  ASSERT_TRUE(process.harness.press("Continue_Game_OnPause"));
  process.harness.seconds(1);
  EXPECT_GT(m.High_Score_Count, score);
}

// What a run measures at a frame rate: the bonus time left after 6 s of the stage, how high a
// jump goes, and how far a car drives in 3 s.
struct RateMeasures {
  float bonusLeft = 0, jumpHeight = 0, carDistance = 0;
};

// Plays one fixed sequence with a time step of 1 / fps and returns its measures: first a jump,
// then a car's drive, then the bonus timer. Lengths are given in seconds, so both rates cover the
// same game time with different numbers of frames.
RateMeasures measureAt(double fps) {
  RateMeasures out;
  SplashrunProcess process(7, 1.0 / fps);
  Level_Manager_Script& m = process.startRun();
  // With both lists empty the spawner has no enemy or wall to put in the way, which could spoil
  // the jump or end the run.
  m.Enemy_Objects.clear();
  m.Walls.clear();
  process.settle();
  Player_Script& runner = *process.runner();
  process.swipe(engine::Key::Up);
  // One and a half seconds are 90 frames at 60 fps and 45 at 30. The height is sampled after each
  // frame, because the peak lies somewhere in between and is gone by the end.
  for (int frame = 0; frame < static_cast<int>(fps * 1.5); ++frame) {
    process.harness.frames(1);
    out.jumpHeight = std::max(out.jumpHeight, runner.transform().position().y - runner.First_Transform_Y);
  }
  const float ahead = runner.transform().position().z + 750;
  m.Object_Spawner(marker("Cars"), 0, ahead);
  engine::Object& car = *process.runtime.findWithTag("Cars");
  process.harness.seconds(3);
  // The car starts at z = ahead, so this is positive when it drives in the runner's own direction.
  out.carDistance = car.transform().position().z - ahead;
  m.Start_Bonus_Timer();
  process.harness.seconds(6);
  out.bonusLeft = m.Bonus_Timer_Left;
  return out;
}

TEST(SplashrunMenus, PAndEscapePauseARunAndGoOnButDoNothingElsewhere) {
  SplashrunProcess p;
  p.settings.setInt("Tutorial_Index", 1);
  p.open();
  ASSERT_TRUE(p.harness.press("Start_Panels"));
  p.swipe(engine::Key::P);
  EXPECT_EQ(p.runtime.timeScale(), 1) << "the menu has nothing to pause";
  ASSERT_TRUE(p.harness.press("PlayButton"));
  Level_Manager_Script& m = *p.manager();
  // Each key is pressed twice, first to pause and then to go on, so the second key starts from a
  // running game as the first one did.
  for (engine::Key key : {engine::Key::P, engine::Key::Escape}) {
    p.swipe(key);
    EXPECT_EQ(p.runtime.timeScale(), 0);
    EXPECT_TRUE(m.Pause_Panel->activeSelf());
    p.swipe(key);
    EXPECT_EQ(p.runtime.timeScale(), 1);
    EXPECT_FALSE(m.Pause_Panel->activeSelf());
  }
  m.Continue_Panel->setActive(true);
  // A game over is set up by hand. The clock stands still as in a pause, so the time scale alone
  // cannot tell the two apart, and Escape must neither resume the run nor open the pause panel on
  // top.
  p.runtime.setTimeScale(0);
  p.swipe(engine::Key::Escape);
  EXPECT_EQ(p.runtime.timeScale(), 0) << "the game-over panel stays";
  EXPECT_FALSE(m.Pause_Panel->activeSelf());
}

TEST(SplashrunMenus, PlayIsTheSameAtThirtyAndSixtyFramesASecond) {
  const RateMeasures at60 = measureAt(60);
  const RateMeasures at30 = measureAt(30);
  // The timer starts at 10 and loses 1/60 at each of the sixty ticks that fall into 6 s, which
  // leaves 9 and not 4. The margin allows for one tick more or less.
  EXPECT_NEAR(at60.bonusLeft, 10 - 60 / 60.0f, 1.0f / 60 + 1e-4f) << "sixty ticks of one nominal frame";
  EXPECT_NEAR(at30.bonusLeft, at60.bonusLeft, 2.0f / 60);
  // Coarser steps sample the curve of the jump at fewer points, so the peak may differ a little; 5
  // percent is accepted.
  EXPECT_NEAR(at30.jumpHeight, at60.jumpHeight, at60.jumpHeight * 0.05f);
  EXPECT_GT(at60.jumpHeight, 6) << "a jump clears an enemy";
  EXPECT_GT(at60.carDistance, 100) << "the car drove";
  EXPECT_NEAR(at30.carDistance, at60.carDistance, at60.carDistance * 0.05f);
}

}  // namespace
}  // namespace splashrun::test
