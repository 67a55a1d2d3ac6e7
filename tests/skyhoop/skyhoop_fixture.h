#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "account/fire_store_manager.h"
#include "engine/harness.h"
#include "engine/memory_settings.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "platform/cloud/scripted_document_store.h"
#include "platform/device/scripted_device.h"
#include "platform/services/scripted_advertising.h"
#include "skyhoop/ball_move.h"
#include "skyhoop/scenes.h"
#include "skyhoop/ui_controller.h"

namespace skyhoop::test {

// A settings store in memory that counts integer writes per key, so a test can tell "stored the
// same value again" from "stored nothing".
class CountingSettings final : public engine::Settings {
 public:
  int getInt(std::string_view key, int fallback = 0) const override { return store_.getInt(key, fallback); }
  std::string getString(std::string_view key, std::string_view fallback = "") const override {
    return store_.getString(key, fallback);
  }
  void setInt(std::string_view key, int value) override {
    writes_.emplace_back(key);
    store_.setInt(key, value);
  }
  void setString(std::string_view key, std::string_view value) override { store_.setString(key, value); }
  bool hasKey(std::string_view key) const override { return store_.hasKey(key); }
  void deleteKey(std::string_view key) override { store_.deleteKey(key); }
  void deleteAll() override { store_.deleteAll(); }

  int writesOf(std::string_view key) const {
    int count = 0;
    for (const std::string& written : writes_) count += written == key ? 1 : 0;
    return count;
  }

 private:
  engine::MemorySettings store_;
  std::vector<std::string> writes_;
};

// One run of the app process with the Skyhoop scenes at their build indexes (an empty sign-in
// scene 0, "Start" 1, "Map1" to "Map3" 2 to 4, an empty "MainMenu") and scripted services.
// The settings store is shared by reference, so a second process on the same store is a restart.
class SkyhoopProcess {
 public:
  explicit SkyhoopProcess(CountingSettings& store, std::uint32_t seed = 3)
      : runtime(options(seed)), settings(store), ads(runtime.mainQueue()), documents(runtime.mainQueue()) {
    runtime.setSettings(&settings);
    lend<platform::Advertising>(ads);
    lend<platform::Device>(device);
    lend<platform::DocumentStore>(documents);
    engine::SceneList& scenes = runtime.scenes();
    scenes.add("Login", [](engine::Runtime&) {});
    scenes.add("Start", buildMenuScene);
    for (int map = 1; map <= 3; ++map)
      scenes.add("Map" + std::to_string(map), [map](engine::Runtime& rt) { buildRoundScene(rt, map); });
    scenes.add("MainMenu", [](engine::Runtime&) {});
    runtime.start();
  }

  ~SkyhoopProcess() {
    runtime.provide<platform::DocumentStore>(nullptr);
    runtime.provide<platform::Device>(nullptr);
    runtime.provide<platform::Advertising>(nullptr);
    runtime.setSettings(nullptr);
  }

  // Loads the scene and runs the frames in which its components start.
  void open(const std::string& scene) {
    runtime.loadScene(scene);
    harness.frames(2);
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

  // The cloud record writer of the hub, with its store open.
  account::FireStoreManager& addCloudWriter() {
    auto& writer = runtime.createObject("FireStoreManager").add<account::FireStoreManager>();
    runtime.keepAcrossLoads(writer.object());
    writer.fsDB = &documents;
    writer.skyhoop = {"skyhoop"};
    return writer;
  }
  void signIn(const std::string& nickname) {
    settings.setInt("LoggedIn", 1);
    settings.setString("username", nickname);
    settings.setString("email", nickname + "@example.com");
  }

  engine::Runtime runtime;
  CountingSettings& settings;
  platform::ScriptedAdvertising ads;
  platform::ScriptedDevice device;
  platform::ScriptedDocumentStore documents;
  engine::Harness harness{runtime};

 private:
  static engine::RuntimeOptions options(std::uint32_t seed) {
    engine::RuntimeOptions o;
    o.seed = seed;
    o.echoLog = false;
    return o;
  }

  template <class Interface, class Implementation>
  void lend(Implementation& service) {
    runtime.provide<Interface>(std::shared_ptr<Interface>(std::shared_ptr<void>(), &service));
  }
};

// A process of its own, on a store of its own.
struct FreshProcess {
  CountingSettings store;
  SkyhoopProcess p{store};
};

}  // namespace skyhoop::test
