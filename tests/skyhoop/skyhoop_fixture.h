#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "account/fire_store_manager.h"
#include "engine/harness.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "skyhoop/ball_move.h"
#include "skyhoop/scenes.h"
#include "skyhoop/ui_controller.h"
#include "tests/support/game_process.h"

namespace skyhoop::test {

using testing_support::CountingSettings;

// One run of the app process with the Skyhoop scenes at their build indexes (an empty sign-in
// scene 0, "Start" 1, "Map1" to "Map3" 2 to 4, an empty "MainMenu") and scripted services.
// The settings store is shared by reference, so a second process on the same store is a restart.
class SkyhoopProcess : public testing_support::GameProcess {
 public:
  explicit SkyhoopProcess(CountingSettings& store, std::uint32_t seed = 3) : GameProcess(store, seed) {
    engine::SceneList& scenes = runtime.scenes();
    scenes.add("Login", [](engine::Runtime&) {});
    scenes.add("Start", buildMenuScene);
    for (int map = 1; map <= 3; ++map)
      scenes.add("Map" + std::to_string(map), [map](engine::Runtime& rt) { buildRoundScene(rt, map); });
    scenes.add("MainMenu", [](engine::Runtime&) {});
    runtime.start();
  }

  // A round of map 1 before its first tap.
  BallMove& openRound() {
    open("Map1");
    return *ball();
  }

  // A round of map 1 running: tapped, and with the ball's fall switched off so that it flies
  // level until the test says otherwise.
  BallMove& startRound() {
    BallMove& move = openRound();
    tapAway();
    move.object().get<engine::Rigidbody2D>()->gravityScale = 0;
    move.object().get<engine::Rigidbody2D>()->setVelocity({0, 0});
    return move;
  }

  // A tap in the middle of the screen, on no control.
  void tapAway() { harness.tap({540, 1150}); }

  BallMove* ball() { return BallMove::Instance(runtime); }
  UIController* menu() { return UIController::Instance(runtime); }

  engine::Button* button(const std::string& name) {
    engine::Object* o = runtime.find(name);
    return o ? o->get<engine::Button>() : nullptr;
  }
  std::string labelOn(const std::string& name) {
    engine::Object* o = runtime.find(name);
    auto* label = o ? o->getInChildren<engine::Label>(true) : nullptr;
    return label ? label->text : "(no label)";
  }
  bool shown(const std::string& name) { return runtime.find(name) != nullptr; }

  // The cloud record writer of the hub, writing Skyhoop's scores.
  account::FireStoreManager& addCloudWriter() {
    account::FireStoreManager& writer = GameProcess::addCloudWriter();
    writer.skyhoop = {"skyhoop"};
    return writer;
  }
};

// A process of its own, on a store of its own.
struct FreshProcess {
  CountingSettings store;
  SkyhoopProcess p{store};
};

}  // namespace skyhoop::test
