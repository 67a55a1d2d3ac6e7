#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "account/fire_store_manager.h"
#include "engine/harness.h"
#include "engine/memory_settings.h"
#include "engine/runtime.h"
#include "platform/cloud/scripted_document_store.h"
#include "platform/device/scripted_device.h"
#include "platform/services/scripted_advertising.h"

namespace testing_support {

// A settings store in memory that counts the integer writes of each key, so a test can tell
// "stored the same value again" from "stored nothing".
class CountingSettings final : public base::Settings {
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

  int writesOf(std::string_view key) const {
    auto it = writes_.find(key);
    return it == writes_.end() ? 0 : it->second;
  }

 private:
  engine::MemorySettings store_;
  std::map<std::string, int, std::less<>> writes_;
};

// A settings store a process keeps for itself. A process that owns its store lists this base
// first, so the store is made before the runtime and outlives it.
struct OwnStore {
  CountingSettings ownStore;
};

// One run of the app process with scripted outside services, as a game's tests use it: a
// runtime with a seed and a quiet log, the settings store, scripted advertising, device and
// document store lent to the runtime, and a harness that plays frames. The game's own process
// adds its scenes and starts the runtime.
class GameProcess {
 public:
  GameProcess(CountingSettings& store, std::uint32_t seed, double frameTime = 1.0 / 60.0)
      : runtime(options(seed)),
        settings(store),
        ads(runtime.mainQueue()),
        documents(runtime.mainQueue()),
        harness(runtime, frameTime) {
    runtime.setSettings(&settings);
    lend<platform::Advertising>(ads);
    lend<platform::Device>(device);
    lend<platform::DocumentStore>(documents);
  }

  ~GameProcess() {
    runtime.provide<platform::DocumentStore>(nullptr);
    runtime.provide<platform::Device>(nullptr);
    runtime.provide<platform::Advertising>(nullptr);
    runtime.setSettings(nullptr);
  }

  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // Loads the scene and runs the frames in which its components start.
  void open(const std::string& scene) {
    runtime.loadScene(scene);
    harness.frames(2);
  }

  // The cloud record writer of the hub, with its store already open and kept across scene
  // loads as the hub keeps it. The caller names the game's collection.
  account::FireStoreManager& addCloudWriter() {
    engine::Object& holder = runtime.createObject("FireStoreManager");
    runtime.keepAcrossLoads(holder);
    auto& writer = holder.add<account::FireStoreManager>();
    writer.fsDB = &documents;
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

}  // namespace testing_support
