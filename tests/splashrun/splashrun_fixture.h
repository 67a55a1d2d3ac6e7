#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "account/fire_store_manager.h"
#include "engine/harness.h"
#include "engine/memory_settings.h"
#include "engine/runtime.h"
#include "platform/cloud/scripted_document_store.h"
#include "platform/device/scripted_device.h"
#include "platform/services/scripted_advertising.h"
#include "splashrun/level_manager_script.h"
#include "splashrun/player_script.h"
#include "splashrun/scene.h"
#include "splashrun/swipe_manager_script.h"

namespace splashrun::test {

// A settings store in memory that counts the integer writes of each key, so a test can tell
// "stored the same value again" from "stored nothing".
class CountingSettings final : public engine::Settings {
 public:
  int getInt(std::string_view key, int fallback = 0) const override { return store_.getInt(key, fallback); }
  std::string getString(std::string_view key, std::string_view fallback = "") const override {
    return store_.getString(key, fallback);
  }
  void setInt(std::string_view key, int value) override {
    ++writes_[std::string(key)];
    store_.setInt(key, value);
  }
  void setString(std::string_view key, std::string_view value) override { store_.setString(key, value); }
  bool hasKey(std::string_view key) const override { return store_.hasKey(key); }
  void deleteKey(std::string_view key) override { store_.deleteKey(key); }
  void deleteAll() override { store_.deleteAll(); }

  int writesOf(const std::string& key) const {
    auto it = writes_.find(key);
    return it == writes_.end() ? 0 : it->second;
  }

 private:
  engine::MemorySettings store_;
  std::map<std::string, int> writes_;
};

// One run of the app process with the Splashrun scene and scripted outside services: an empty
// boot scene at index 0, "Splashrun" at 1 and an empty "Login New".
class SplashrunProcess {
 public:
  explicit SplashrunProcess(std::uint32_t seed = 7, double frameTime = 1.0 / 60.0)
      : runtime(options(seed)),
        ads(runtime.mainQueue()),
        documents(runtime.mainQueue()),
        harness(runtime, frameTime) {
    runtime.setSettings(&settings);
    lend<platform::Advertising>(ads);
    lend<platform::Device>(device);
    lend<platform::DocumentStore>(documents);
    runtime.scenes().add("Boot", [](engine::Runtime&) {});
    runtime.scenes().add("Splashrun", buildSplashrunScene);
    runtime.scenes().add("Login New", [](engine::Runtime&) {});
    runtime.start();
  }

  ~SplashrunProcess() {
    runtime.provide<platform::DocumentStore>(nullptr);
    runtime.provide<platform::Device>(nullptr);
    runtime.provide<platform::Advertising>(nullptr);
    runtime.setSettings(nullptr);
  }

  // Loads the scene and runs the frames in which its components start.
  void open() {
    runtime.loadScene("Splashrun");
    harness.frames(2);
  }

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

  // The cloud record writer of the hub, with its store already open.
  account::FireStoreManager& addCloudWriter() {
    engine::Object& holder = runtime.createObject("FireStoreManager");
    runtime.keepAcrossLoads(holder);
    auto& writer = holder.add<account::FireStoreManager>();
    writer.fsDB = &documents;
    writer.splashrun = {"splashrun2"};
    return writer;
  }

  void signIn(const std::string& nickname) {
    settings.setInt("LoggedIn", 1);
    settings.setString("username", nickname);
    settings.setString("email", nickname + "@example.com");
  }

  engine::Runtime runtime;
  CountingSettings settings;
  platform::ScriptedAdvertising ads;
  platform::ScriptedDevice device;
  platform::ScriptedDocumentStore documents;
  engine::Harness harness;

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

// A placeable object of one tag, without looks, so that tests can place thousands.
inline engine::Template marker(const char* tag) {
  return {tag, [tag](engine::Object& o) { o.setTag(tag); }};
}

}  // namespace splashrun::test
