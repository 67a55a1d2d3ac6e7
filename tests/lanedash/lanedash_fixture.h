#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "account/fire_store_manager.h"
#include "engine/harness.h"
#include "engine/memory_settings.h"
#include "engine/runtime.h"
#include "lanedash/game_manager_lanedash.h"
#include "lanedash/scenes.h"
#include "lanedash/spawner.h"
#include "platform/cloud/scripted_document_store.h"
#include "platform/device/scripted_device.h"
#include "platform/services/scripted_advertising.h"

namespace lanedash::test {

// A settings store in memory that remembers every integer write, so a test can tell
// "stored the same value again" from "stored nothing".
class RecordingSettings final : public engine::Settings {
 public:
  struct IntWrite {
    std::string key;
    int value;
  };

  int getInt(std::string_view key, int fallback = 0) const override { return store_.getInt(key, fallback); }
  std::string getString(std::string_view key, std::string_view fallback = "") const override {
    return store_.getString(key, fallback);
  }
  void setInt(std::string_view key, int value) override {
    intWrites_.push_back({std::string(key), value});
    store_.setInt(key, value);
  }
  void setString(std::string_view key, std::string_view value) override { store_.setString(key, value); }
  bool hasKey(std::string_view key) const override { return store_.hasKey(key); }
  void deleteKey(std::string_view key) override { store_.deleteKey(key); }
  void deleteAll() override { store_.deleteAll(); }

  int writesOf(std::string_view key) const {
    int count = 0;
    for (const IntWrite& write : intWrites_) count += write.key == key ? 1 : 0;
    return count;
  }

 private:
  engine::MemorySettings store_;
  std::vector<IntWrite> intWrites_;
};

// One run of the app process with the two Lanedash scenes and scripted outside services:
// an empty boot scene at index 0, then "MainMenu", "Main" and an empty "Login 3".
class LanedashProcess {
 public:
  explicit LanedashProcess(std::uint32_t seed = 7)
      : runtime(options(seed)), ads(runtime.mainQueue()), documents(runtime.mainQueue()) {
    runtime.setSettings(&settings);
    lend<platform::Advertising>(ads);
    lend<platform::Device>(device);
    lend<platform::DocumentStore>(documents);
    engine::SceneList& scenes = runtime.scenes();
    scenes.add("Boot", [](engine::Runtime&) {});
    scenes.add("MainMenu", buildMainMenuScene);
    scenes.add("Main", buildMainScene);
    scenes.add("Login 3", [](engine::Runtime&) {});
    runtime.start();
  }

  ~LanedashProcess() {
    runtime.provide<platform::DocumentStore>(nullptr);
    runtime.provide<platform::Device>(nullptr);
    runtime.provide<platform::Advertising>(nullptr);
    runtime.setSettings(nullptr);
  }

  // Loads the scene and runs the frame in which its components start.
  void open(const std::string& scene) {
    runtime.loadScene(scene);
    harness.frames(2);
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

  // The cloud record writer of the hub, with its store already open.
  account::FireStoreManager& addCloudWriter() {
    engine::Object& holder = runtime.createObject("FireStoreManager");
    auto& writer = holder.add<account::FireStoreManager>();
    writer.fsDB = &documents;
    writer.lanedash = {"lanedash"};
    return writer;
  }

  void signIn(const std::string& nickname) {
    settings.setInt("LoggedIn", 1);
    settings.setString("username", nickname);
    settings.setString("email", nickname + "@example.com");
  }

  engine::Runtime runtime;
  RecordingSettings settings;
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

  // The runtime finds services through shared pointers; these do not own what they point at.
  template <class Interface, class Implementation>
  void lend(Implementation& service) {
    runtime.provide<Interface>(std::shared_ptr<Interface>(std::shared_ptr<void>(), &service));
  }
};

}  // namespace lanedash::test
