#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "account/fire_store_manager.h"
#include "engine/harness.h"
#include "engine/runtime.h"
#include "splashrun/level_manager_script.h"
#include "splashrun/player_script.h"
#include "splashrun/scene.h"
#include "splashrun/swipe_manager_script.h"
#include "tests/support/game_process.h"

namespace splashrun::test {

// One run of the app process with the Splashrun scene and scripted outside services: an empty
// boot scene at index 0, "Splashrun" at 1 and an empty "Login New".
class SplashrunProcess : private testing_support::OwnStore, public testing_support::GameProcess {
 public:
  explicit SplashrunProcess(std::uint32_t seed = 7, double frameTime = 1.0 / 60.0)
      : GameProcess(ownStore, seed, frameTime) {
    runtime.scenes().add("Boot", [](engine::Runtime&) {});
    runtime.scenes().add("Splashrun", buildSplashrunScene);
    runtime.scenes().add("Login New", [](engine::Runtime&) {});
    runtime.start();
  }

  // Loads the scene and runs the frames in which its components start.
  void open() { GameProcess::open("Splashrun"); }

  // A run in progress, the tutorial passed, straight from the menu.
  Level_Manager_Script& startRun(bool tutorialPassed = true) {
    if (tutorialPassed) settings.setInt("Tutorial_Index", 1);
    open();
    EXPECT_TRUE(harness.press("Start_Panels"));
    EXPECT_TRUE(harness.press("PlayButton"));
    harness.frames(1);
    return *manager();
  }

  // Lets the runner stand on the road, so its ground height is known.
  void settle() { harness.seconds(0.5); }

  Level_Manager_Script* manager() { return Level_Manager_Script::instance(runtime); }
  Player_Script* runner() { return Player_Script::instance(runtime); }

  // One swipe from the keyboard: the key goes down for a frame and comes up.
  void swipe(engine::Key key) {
    harness.pressKey(key);
    harness.frames(1);
  }

  // The cloud record writer of the hub, writing Splashrun's scores.
  account::FireStoreManager& addCloudWriter() {
    account::FireStoreManager& writer = GameProcess::addCloudWriter();
    writer.splashrun = {"splashrun2"};
    return writer;
  }
};

// A placeable object of one tag, without looks, so that tests can place thousands.
inline engine::Template marker(const char* tag) {
  return {tag, [tag](engine::Object& o) { o.setTag(tag); }};
}

}  // namespace splashrun::test
