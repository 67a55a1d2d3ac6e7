/*
 * Runs one app process frame by frame: it keeps the clocks, loads scenes and calls components,
 * physics, UI, routines and drawing in a fixed order. loadScene() only stores an index in
 * pendingScene_, and performSceneLoad() acts on it, from start() at once or after the draw in
 * frame(). Component passes go through runUpdates(), which skips destroyed components and decides
 * whether unstarted ones start now or wait. Destruction is deferred too: destroy() marks, and
 * flushDestroyed() frees once the passes of the frame are over.
 */
#include "engine/runtime.h"

#include <algorithm>
#include <cmath>

#include "engine/check.h"
#include "engine/memory_settings.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
// A slow frame catches up at most this many fixed steps, so it cannot spiral.
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

// Members are built in the order the header declares them, so ownSettings_ exists before settings_
// points to it. typed_ comes after ui_, so the UiSystem constructor must not reach for statics or
// services.
Runtime::Runtime(RuntimeOptions options)
    : options_(options),
      fixedDeltaTime_(options.fixedDeltaTime),
      random_(options.seed),
      ownSettings_(std::make_unique<MemorySettings>()),
      settings_(ownSettings_.get()),
      ui_(std::make_unique<UiSystem>(*this)) {
  log_.setEcho(options.echoLog);
}

Runtime::~Runtime() {
  scheduler_.clear();
  // Without callbacks: the process is ending.
  objectPool_.clear();
  // typed_ is declared last and would by default be destroyed first; clearing it after the objects
  // keeps per-process state available to their destructors.
  typed_.clear();
}

void Runtime::setSettings(base::Settings* settings) {
  settings_ = settings ? settings : ownSettings_.get();
}

void Runtime::removePhysics(PhysicsSystem* physics) {
  std::erase(physics_, physics);
}

void Runtime::setFixedDeltaTime(double step) {
  ENGINE_CHECK(step >= kMinFixedStep && step <= kMaxFixedStep, log_,
               "Fixed step " + std::to_string(step) + " s is outside 0.001 to 1 s; the step stays " +
                   std::to_string(fixedDeltaTime_) + " s");
  fixedDeltaTime_ = step;
}

void Runtime::setTimeScale(double scale) {
  ENGINE_CHECK(scale >= 0 && scale <= kMaxTimeScale, log_,
               "Time scale " + std::to_string(scale) + " is outside 0 to 100; the scale stays " +
                   std::to_string(timeScale_));
  timeScale_ = scale;
}

// --- Scenes ----------------------------------------------------------------------------

void Runtime::start() {
  ENGINE_CHECK(scenes_.size() > 0, log_, "No scene in the build list; nothing to start");
  pendingScene_ = 0;
  performSceneLoad();
  flushDestroyed();
}

void Runtime::loadScene(std::string_view name) {
  const SceneEntry* entry = scenes_.find(name);
  ENGINE_CHECK(entry, log_, "Scene '" + std::string(name) + "' is not in the build list");
  // A later request in the same frame overwrites this one, so the last wins.
  pendingScene_ = entry->index;
}

void Runtime::loadScene(int index) {
  ENGINE_CHECK(scenes_.at(index), log_, "Scene index " + std::to_string(index) + " is not in the build list");
  pendingScene_ = index;
}

void Runtime::performSceneLoad() {
  const SceneEntry* entry = scenes_.at(pendingScene_);
  // Cleared before any callback runs, so a loadScene() from onDestroy or the scene builder stays
  // pending for the end of the next frame instead of being lost.
  pendingScene_ = -1;
  if (!entry) return;
  if (frameObserver_ && activeSceneIndex_ >= 0) frameObserver_->sceneLeaving();
  auto roots = roots_;
  for (Object* root : roots) {
    if (!root->persistent_ && objectAt(root->id_) == root) destroy(*root);
  }
  // The old scene is torn down while its name and index are still current, before the builder
  // makes new objects.
  flushDestroyed();
  activeSceneIndex_ = entry->index;
  activeSceneName_ = entry->name;
  ui_->reset();
  if (frameObserver_) frameObserver_->sceneBuilding(entry->name);
  build([&] { entry->build(*this); });
}

// --- Frame -----------------------------------------------------------------------------

void Runtime::frame(double unscaledDelta) {
  // std::clamp passes NaN through, and one NaN added to time_ would stay there for good.
  ENGINE_CHECK(!std::isnan(unscaledDelta), log_, "A frame time that is not a number; the frame is skipped");
  unscaledDelta = std::clamp(unscaledDelta, 0.0, kMaxFrameTime);
  if (frameObserver_)
    unscaledDelta = std::clamp(frameObserver_->frameBegins(unscaledDelta), 0.0, kMaxFrameTime);
  inFrame_ = true;
  input_.beginFrame();
  ++frameCount_;
  unscaledDeltaTime_ = unscaledDelta;
  unscaledTime_ += unscaledDelta;
  deltaTime_ = unscaledDelta * timeScale_;
  time_ += deltaTime_;
  mainQueue_.setNow(unscaledTime_);

  startPending();
  runFixedSteps();
  mainQueue_.drain();
  ui_->process();
  runUpdates(&Component::update, Unstarted::StartFirst);
  scheduler_.resumeDue();
  scheduler_.runDueCalls();
  runUpdates(&Component::lateUpdate, Unstarted::WaitForNextFrame);
  if (draw_) draw_();
  flushDestroyed();
  if (pendingScene_ >= 0) {
    performSceneLoad();
    flushDestroyed();
  }
  input_.endFrame();
  inFrame_ = false;
}

Runtime::Clocks Runtime::clocks() const {
  return {time_, unscaledTime_, fixedAccumulator_, timeScale_, fixedDeltaTime_, frameCount_};
}

void Runtime::setClocks(const Clocks& clocks) {
  time_ = clocks.time;
  unscaledTime_ = clocks.unscaledTime;
  fixedAccumulator_ = clocks.fixedAccumulator;
  timeScale_ = clocks.timeScale;
  fixedDeltaTime_ = clocks.fixedDeltaTime;
  frameCount_ = clocks.frameCount;
  mainQueue_.setNow(unscaledTime_);
}

void Runtime::startPending() {
  liveComponents_.walk(components_.size(), [](Component& c) {
    if (c.started_ || c.destroyed_) return;
    c.started_ = true;
    c.start();
  });
}

void Runtime::runFixedSteps() {
  fixedAccumulator_ += deltaTime_;
  int steps = 0;
  // With a step of 0.02 s and a frame of 0.333 s at scale 1, 16 steps are due but 8 run. That
  // leaves about 0.173 s, which is cut to 0.02 s below, so a next frame of 0.016 s runs one step.
  // The epsilon can leave the accumulator a hair below zero.
  while (fixedAccumulator_ + kClockEpsilon >= fixedDeltaTime_ && steps < kMaxFixedStepsPerFrame) {
    fixedAccumulator_ -= fixedDeltaTime_;
    ++steps;
    inFixedStep_ = true;
    runUpdates(&Component::fixedUpdate, Unstarted::StartFirst);
    for (PhysicsSystem* physics : physics_) physics->step(fixedDeltaTime_);
    inFixedStep_ = false;
  }
  // What the cap left over is dropped but for one step, so the next frames do not stay behind.
  if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, fixedDeltaTime_);
}

void Runtime::runUpdates(void (Component::*step)(), Unstarted unstarted) {
  // Walk a snapshot: components made during the walk wait for the next frame.
  liveComponents_.walk(components_.size(), [&](Component& c) {
    if (c.destroyed_) return;
    if (!c.started_) {
      // Made after this frame's start pass (by a fixed step or a queued completion): it starts
      // before its first update. Made during the update: it waits for the next frame.
      if (unstarted == Unstarted::WaitForNextFrame) return;
      c.started_ = true;
      c.start();
      // start() may have disabled or destroyed the component, which then gets no update.
      if (!c.live_ || c.destroyed_) return;
    }
    (c.*step)();
  });
}

}  // namespace engine
