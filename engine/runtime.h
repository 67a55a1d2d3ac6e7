#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "base/log.h"
#include "base/main_queue.h"
#include "base/settings.h"
#include "engine/frame_observer.h"
#include "engine/input.h"
#include "engine/live_components.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/slot_pool.h"

namespace engine {

class UiSystem;
class AudioSink;

struct RuntimeOptions {
  std::uint32_t seed = 0;
  double fixedDeltaTime = 1.0 / 50.0;
  bool echoLog = true;
};

// One run of the app process: all objects, scenes, clocks, routines, named calls and
// per-process state. Nothing of the game lives in C++ globals, so a test can start many
// fresh "processes" one after the other.
//
// A frame, in this order (frame()):
//   1. start() of components that have not started
//   2. fixed steps: fixedUpdate(), physics step, contact callbacks (none at time scale 0)
//   3. drain the main-thread queue, then the UI events of the pointer
//   4. update()
//   5. routines whose wait is over, then due named calls
//   6. lateUpdate()
//   7. draw
//   8. destroy what was marked; a requested scene load happens here
class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // --- Scenes -------------------------------------------------------------------------
  SceneList& scenes() { return scenes_; }
  // Builds the first scene of the build list at once.
  void start();
  // Requests a load at the end of this frame. An unknown scene is a failed check: logged and
  // ignored in release builds.
  void loadScene(std::string_view name);
  void loadScene(int index);
  void reloadScene() { loadScene(activeSceneIndex_); }
  const std::string& activeSceneName() const { return activeSceneName_; }
  int activeSceneIndex() const { return activeSceneIndex_; }
  bool sceneLoadPending() const { return pendingScene_ >= 0; }

  // --- Objects ------------------------------------------------------------------------
  Object& createObject(std::string name, Object* parent = nullptr);
  Object& instantiate(const Template& from, Vec3 position, Quat rotation = {}, Object* parent = nullptr);
  Object& instantiate(const Template& from, Object* parent = nullptr);
  // Marks for destruction at the end of this frame, or after a delay of scaled time.
  void destroy(Object& object, double delay = 0);
  void destroy(Component& component);
  // The object's root survives scene loads from now on.
  void keepAcrossLoads(Object& object);
  // Runs a build: awake of components added inside runs when the outermost build ends.
  void build(const std::function<void()>& steps);

  // --- Queries (active objects only) ---------------------------------------------------
  Object* find(std::string_view name) const;
  std::vector<Object*> findAllWithTag(std::string_view tag) const;
  Object* findWithTag(std::string_view tag) const;
  template <class T>
  T* findObjectOfType() const {
    for (Component* c : components_) {
      if (!c || c->destroyed_ || !c->object_->activeInHierarchy()) continue;
      if (auto* typed = dynamic_cast<T*>(c)) return typed;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType() const {
    std::vector<T*> found;
    for (Component* c : components_) {
      if (!c || c->destroyed_ || !c->object_->activeInHierarchy()) continue;
      if (auto* typed = dynamic_cast<T*>(c)) found.push_back(typed);
    }
    return found;
  }
  // Top-level objects in order (persistent ones included).
  const std::vector<Object*>& roots() const { return roots_; }
  std::size_t liveObjectCount() const { return liveObjects_; }

  // --- Frame and time -------------------------------------------------------------------
  void frame(double unscaledDelta);
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  // The scaled frame time; the step length inside fixed steps and contact callbacks.
  double deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  double unscaledDeltaTime() const { return unscaledDeltaTime_; }
  double fixedDeltaTime() const { return fixedDeltaTime_; }
  // A step outside [kMinFixedStep, kMaxFixedStep] is a failed check and keeps the old step.
  void setFixedDeltaTime(double step);
  double timeScale() const { return timeScale_; }
  // A scale outside [0, kMaxTimeScale] is a failed check and keeps the old scale.
  void setTimeScale(double scale);
  static constexpr double kMinFixedStep = 1.0 / 1000.0;
  static constexpr double kMaxFixedStep = 1.0;
  static constexpr double kMaxTimeScale = 100.0;
  // The longest frame time the game sees (a stall in the window must not teleport things).
  static constexpr double kMaxFrameTime = 1.0 / 3.0;
  std::uint64_t frameCount() const { return frameCount_; }
  // The clocks in one piece, so a replayed run starts where its recording started.
  struct Clocks {
    double time = 0, unscaledTime = 0, fixedAccumulator = 0, timeScale = 1, fixedDeltaTime = 1.0 / 50.0;
    std::uint64_t frameCount = 0;
  };
  Clocks clocks() const;
  void setClocks(const Clocks& clocks);
  // True between the start and the end of frame().
  bool inFrame() const { return inFrame_; }

  // --- Facilities -----------------------------------------------------------------------
  Random& random() { return random_; }
  const Random& random() const { return random_; }
  // The recorder or replay player watching this runtime, if any (not owned).
  FrameObserver* frameObserver() const { return frameObserver_; }
  void setFrameObserver(FrameObserver* observer) { frameObserver_ = observer; }
  Input& input() { return input_; }
  base::Log& log() { return log_; }
  base::MainQueue& mainQueue() { return mainQueue_; }
  base::Settings& settings() { return *settings_; }
  // The runtime does not own the store; without one it uses a store in memory.
  void setSettings(base::Settings* settings);
  UiSystem& ui() { return *ui_; }
  void addPhysics(PhysicsSystem* physics) { physics_.push_back(physics); }
  void removePhysics(PhysicsSystem* physics);
  void setDrawHook(std::function<void()> draw) { draw_ = std::move(draw); }
  AudioSink* audioSink() const { return audioSink_; }
  void setAudioSink(AudioSink* sink) { audioSink_ = sink; }
  // Sound pause for every audio source (the games' global pause).
  bool audioPaused() const { return audioPaused_; }
  void setAudioPaused(bool paused) { audioPaused_ = paused; }

  // Per-process state of a class (its static single instance and flags): one T per runtime.
  template <class T>
  T& statics() {
    auto& slot = typed_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }
  // Outside services, provided by the app (or a test) and found by interface type.
  template <class T>
  void provide(std::shared_ptr<T> service) {
    typed_[std::type_index(typeid(ServiceKey<T>))] = std::move(service);
  }
  template <class T>
  T* service() const {
    auto it = typed_.find(std::type_index(typeid(ServiceKey<T>)));
    return it == typed_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // Pool lookups behind Ref<T>.
  Object* objectAt(Id id) const;
  Component* componentAt(Id id) const;

 private:
  friend class Object;
  friend class Component;
  template <class T>
  struct ServiceKey {};

  // Whether an update pass starts components it meets unstarted, or leaves them for the next frame.
  enum class Unstarted { StartFirst, WaitForNextFrame };
  struct DelayedDestroy {
    Id object;
    double due;
  };

  // Component lifecycle.
  void registerComponent(Component& component);
  void wake(Component& component);
  void refreshLive(Component& component);
  // Sets the live flag and keeps the list of live components in step with it.
  void setLive(Component& component, bool live);
  void onObjectActivityChanged(Object& object);
  void startPending();
  void runFixedSteps();
  void runUpdates(void (Component::*step)(), Unstarted unstarted);
  void flushDestroyed();
  void destroyNow(Object& object);
  void destroyComponentNow(Component& component);
  void releaseComponent(Component& component);
  void compactComponents();
  void performSceneLoad();
  void detachFromParent(Object& object);

  RuntimeOptions options_;
  SceneList scenes_;
  std::string activeSceneName_;
  int activeSceneIndex_ = -1;
  int pendingScene_ = -1;

  SlotPool<std::unique_ptr<Object>> objectPool_;
  SlotPool<Component*> componentPool_;
  std::vector<Object*> roots_;
  std::size_t liveObjects_ = 0;
  // Every live component in creation order; removed ones are null until compaction.
  std::vector<Component*> components_;
  std::size_t removedComponents_ = 0;
  LiveComponents liveComponents_;
  std::vector<Component*> pendingAwake_;
  int buildDepth_ = 0;

  std::vector<Id> destroyQueue_;
  std::vector<Id> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;

  Scheduler scheduler_{*this};

  double time_ = 0, unscaledTime_ = 0, deltaTime_ = 0, unscaledDeltaTime_ = 0;
  double fixedDeltaTime_;
  double fixedAccumulator_ = 0;
  double timeScale_ = 1;
  bool inFixedStep_ = false;
  bool inFrame_ = false;
  FrameObserver* frameObserver_ = nullptr;
  std::uint64_t frameCount_ = 0;

  Random random_;
  Input input_;
  base::Log log_;
  base::MainQueue mainQueue_;
  std::unique_ptr<base::Settings> ownSettings_;
  base::Settings* settings_;
  std::unique_ptr<UiSystem> ui_;
  std::vector<PhysicsSystem*> physics_;
  std::function<void()> draw_;
  AudioSink* audioSink_ = nullptr;
  bool audioPaused_ = false;
  std::unordered_map<std::type_index, std::shared_ptr<void>> typed_;
};

}  // namespace engine
