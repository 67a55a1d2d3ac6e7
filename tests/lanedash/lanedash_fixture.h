#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "account/fire_store_manager.h"
#include "engine/harness.h"
#include "engine/runtime.h"
#include "lanedash/game_manager_lanedash.h"
#include "lanedash/scenes.h"
#include "lanedash/spawner.h"
#include "tests/support/game_process.h"

namespace lanedash::test {

// One run of the app process with the two Lanedash scenes and scripted outside services:
// an empty boot scene at index 0, then "MainMenu", "Main" and an empty "Login 3".
class LanedashProcess : private testing_support::OwnStore, public testing_support::GameProcess {
 public:
  explicit LanedashProcess(std::uint32_t seed = 7) : GameProcess(ownStore, seed) {
    engine::SceneList& scenes = runtime.scenes();
    scenes.add("Boot", [](engine::Runtime&) {});
    scenes.add("MainMenu", buildMainMenuScene);
    scenes.add("Main", buildMainScene);
    scenes.add("Login 3", [](engine::Runtime&) {});
    runtime.start();
  }

  // The play scene as the player finds it after pressing the start control.
  GameManager_Lanedash& startGame() {
    open("Main");
    EXPECT_TRUE(harness.press("StartButton"));
    harness.frames(1);
    return *manager();
  }

  GameManager_Lanedash* manager() { return GameManager_Lanedash::Instance(runtime); }
  Spawner& spawner() { return *manager()->spawner.get(); }

  // The cloud record writer of the hub, writing Lanedash's scores.
  account::FireStoreManager& addCloudWriter() {
    account::FireStoreManager& writer = GameProcess::addCloudWriter();
    writer.lanedash = {"lanedash"};
    return writer;
  }
};

}  // namespace lanedash::test
