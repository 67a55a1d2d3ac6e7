#include "engine/runtime.h"

#include <algorithm>
#include <cmath>

#include "engine/memory_settings.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
// Clocks are sums of frame times; a due time within this margin counts as reached, so a
// call due at exactly 6.0 s is not pushed a frame late by rounding.
constexpr double kTimeEpsilon = 1e-9;
// A slow frame catches up at most this many fixed steps, so it cannot spiral.
constexpr int kMaxFixedStepsPerFrame = 8;
// The longest frame time the game sees (a stall in the window must not teleport things).
constexpr double kMaxFrameTime = 1.0 / 3.0;
}  // namespace

struct Runtime::RoutineEntry {
  std::uint64_t id;
  Component* owner;
  Id ownerId;
  std::string name;
  Routine routine;
  double resumeAt = 0;
  std::uint64_t resumeFrame = 0;
  bool running = false;
  bool stopped = false;
};

struct Runtime::InvokeEntry {
  Id ownerId;
  std::string name;
  std::function<void()> call;
  double due;
  double period;  // negative for a single call
  bool cancelled = false;
};

Object* resolveObject(const Runtime* runtime, Id id) {
  return runtime->objectAt(id);
}
Component* resolveComponent(const Runtime* runtime, Id id) {
  return runtime->componentAt(id);
}

Runtime::Runtime(RuntimeOptions options)
    : options_(options),
      fixedDeltaTime_(options.fixedDeltaTime),
      random_(options.seed),
      ownSettings_(std::make_unique<MemorySettings>()),
      settings_(ownSettings_.get()),
      ui_(std::make_unique<UiSystem>(*this)) {
  log_.setEcho(options.echoLog);
  // Slot 0 is never handed out, so a default Id never resolves.
  objectSlots_.emplace_back();
  componentSlots_.emplace_back();
}

Runtime::~Runtime() {
  routines_.clear();
  invokes_.clear();
  // Children before parents, without callbacks: the process is ending.
  for (auto it = objectSlots_.rbegin(); it != objectSlots_.rend(); ++it) it->object.reset();
  typed_.clear();
}

void Runtime::setSettings(Settings* settings) {
  settings_ = settings ? settings : ownSettings_.get();
}

void Runtime::removePhysics(PhysicsSystem* physics) {
  std::erase(physics_, physics);
}

// --- Pools -----------------------------------------------------------------------------

Object* Runtime::objectAt(Id id) const {
  if (id.index == 0 || id.index >= objectSlots_.size()) return nullptr;
  const ObjectSlot& slot = objectSlots_[id.index];
  return slot.generation == id.generation ? slot.object.get() : nullptr;
}

Component* Runtime::componentAt(Id id) const {
  if (id.index == 0 || id.index >= componentSlots_.size()) return nullptr;
  const ComponentSlot& slot = componentSlots_[id.index];
  return slot.generation == id.generation ? slot.component : nullptr;
}

Object& Runtime::createObject(std::string name, Object* parent) {
  std::uint32_t index;
  if (!freeObjectSlots_.empty()) {
    index = freeObjectSlots_.back();
    freeObjectSlots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(objectSlots_.size());
    objectSlots_.emplace_back();
  }
  ObjectSlot& slot = objectSlots_[index];
  slot.object.reset(new Object(*this, std::move(name)));
  Object& object = *slot.object;
  object.id_ = {index, slot.generation};
  ++liveObjects_;
  if (parent) {
    object.parent_ = parent;
    parent->children_.push_back(&object);
    object.activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(&object);
  }
  return object;
}

void Runtime::registerComponent(Component& component) {
  std::uint32_t index;
  if (!freeComponentSlots_.empty()) {
    index = freeComponentSlots_.back();
    freeComponentSlots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(componentSlots_.size());
    componentSlots_.emplace_back();
  }
  ComponentSlot& slot = componentSlots_[index];
  slot.component = &component;
  component.id_ = {index, slot.generation};
  component.order_ = components_.size();
  components_.push_back(&component);
  if (buildDepth_ > 0) {
    pendingAwake_.push_back(&component);
  } else {
    wake(component);
  }
}

void Runtime::releaseComponentSlot(Component& component) {
  ComponentSlot& slot = componentSlots_[component.id_.index];
  slot.component = nullptr;
  if (++slot.generation == 0) slot.generation = 1;
  freeComponentSlots_.push_back(component.id_.index);
  components_[component.order_] = nullptr;
  ++removedComponents_;
}

void Runtime::compactComponents() {
  if (removedComponents_ < 64 || removedComponents_ * 4 < components_.size()) return;
  std::erase(components_, nullptr);
  for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->order_ = i;
  removedComponents_ = 0;
}

// --- Lifecycle -------------------------------------------------------------------------

void Runtime::build(const std::function<void()>& steps) {
  ++buildDepth_;
  steps();
  if (--buildDepth_ > 0) return;
  auto pending = std::move(pendingAwake_);
  pendingAwake_.clear();
  for (Component* component : pending) {
    if (componentAt(component->id_) == component) wake(*component);
  }
}

void Runtime::wake(Component& component) {
  if (component.destroyed_ || component.awoken_ || !component.object_->activeInHierarchy()) return;
  component.awoken_ = true;
  component.awake();
  refreshLive(component);
}

void Runtime::refreshLive(Component& component) {
  bool shouldBeLive = component.awoken_ && component.enabled_ && !component.destroyed_ &&
                      component.object_->activeInHierarchy();
  if (shouldBeLive == component.live_) return;
  component.live_ = shouldBeLive;
  if (shouldBeLive) {
    component.onEnable();
  } else {
    component.onDisable();
  }
}

void Runtime::onObjectActivityChanged(Object& object) {
  // Index loop: a callback may add components to this object.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& component = *object.components_[i];
    if (!object.activeInHierarchy()) stopRoutines(component, {}, 0, true);
    if (!component.awoken_) {
      if (buildDepth_ == 0) wake(component);
    } else {
      refreshLive(component);
    }
  }
}

Object& Runtime::instantiate(const Template& from, Vec3 position, Quat rotation, Object* parent) {
  Object* made = nullptr;
  build([&] {
    made = &createObject(from.name, parent);
    if (from.build) from.build(*made);
    made->transform().setPosition(position);
    made->transform().setRotation(rotation);
  });
  return *made;
}

Object& Runtime::instantiate(const Template& from, Object* parent) {
  Object* made = nullptr;
  build([&] {
    made = &createObject(from.name, parent);
    if (from.build) from.build(*made);
  });
  return *made;
}

void Runtime::destroy(Object& object, double delay) {
  if (object.destroyed_) return;
  if (delay > 0) {
    delayedDestroys_.push_back({object.id_, time_ + delay});
    return;
  }
  // A marked object and everything below it get no further calls.
  std::vector<Object*> stack{&object};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    o->destroyed_ = true;
    for (auto& component : o->components_) component->destroyed_ = true;
    for (Object* child : o->children_) stack.push_back(child);
  }
  destroyQueue_.push_back(object.id_);
}

void Runtime::destroy(Component& component) {
  if (component.destroyed_) return;
  component.destroyed_ = true;
  componentDestroyQueue_.push_back(component.id_);
}

void Runtime::keepAcrossLoads(Object& object) {
  Object* root = &object;
  while (root->parent_) root = root->parent_;
  root->persistent_ = true;
}

void Runtime::detachFromParent(Object& object) {
  auto& siblings = object.parent_ ? object.parent_->children_ : roots_;
  std::erase(siblings, &object);
  object.parent_ = nullptr;
}

void Runtime::destroyComponentNow(Component& component) {
  stopRoutines(component, {}, 0, true);
  cancelInvokes(component, {}, true);
  if (component.live_) {
    component.live_ = false;
    component.onDisable();
  }
  if (component.awoken_) component.onDestroy();
  releaseComponentSlot(component);
  auto& list = component.object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; });
  if (it != list.end()) list.erase(it);
}

void Runtime::destroyNow(Object& object) {
  std::vector<Object*> subtree{&object};
  for (std::size_t i = 0; i < subtree.size(); ++i) {
    for (Object* child : subtree[i]->children_) subtree.push_back(child);
  }
  for (Object* o : subtree) {
    o->destroyed_ = true;
    for (auto& component : o->components_) {
      component->destroyed_ = true;
      stopRoutines(*component, {}, 0, true);
      cancelInvokes(*component, {}, true);
      if (component->live_) {
        component->live_ = false;
        component->onDisable();
      }
    }
  }
  for (Object* o : subtree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      if (o->components_[i]->awoken_) o->components_[i]->onDestroy();
    }
  }
  detachFromParent(object);
  // Children first, so no object outlives its parent.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    Object* o = *it;
    for (auto& component : o->components_) releaseComponentSlot(*component);
    ObjectSlot& slot = objectSlots_[o->id_.index];
    if (++slot.generation == 0) slot.generation = 1;
    freeObjectSlots_.push_back(o->id_.index);
    --liveObjects_;
    slot.object.reset();
  }
}

void Runtime::flushDestroyed() {
  for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
    if (time_ + kTimeEpsilon >= it->due) {
      if (Object* o = objectAt(it->object)) destroy(*o);
      it = delayedDestroys_.erase(it);
    } else {
      ++it;
    }
  }
  // onDestroy may mark more; keep going until nothing is left.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    auto components = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (Id id : components) {
      if (Component* c = componentAt(id)) destroyComponentNow(*c);
    }
    auto objects = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (Id id : objects) {
      if (Object* o = objectAt(id)) destroyNow(*o);
    }
  }
  compactComponents();
}

// --- Scenes ----------------------------------------------------------------------------

void Runtime::start() {
  if (scenes_.size() == 0) {
    log_.error("No scene in the build list; nothing to start");
    return;
  }
  pendingScene_ = 0;
  performSceneLoad();
  flushDestroyed();
}

void Runtime::loadScene(std::string_view name) {
  const SceneEntry* entry = scenes_.find(name);
  if (!entry) {
    log_.error("Scene '" + std::string(name) + "' is not in the build list");
    return;
  }
  pendingScene_ = entry->index;
}

void Runtime::loadScene(int index) {
  if (!scenes_.at(index)) {
    log_.error("Scene index " + std::to_string(index) + " is not in the build list");
    return;
  }
  pendingScene_ = index;
}

void Runtime::performSceneLoad() {
  const SceneEntry* entry = scenes_.at(pendingScene_);
  pendingScene_ = -1;
  if (!entry) return;
  auto roots = roots_;
  for (Object* root : roots) {
    if (!root->persistent_ && objectAt(root->id_) == root) {
      destroy(*root);
    }
  }
  flushDestroyed();
  activeSceneIndex_ = entry->index;
  activeSceneName_ = entry->name;
  ui_->reset();
  build([&] { entry->build(*this); });
}

// --- Frame -----------------------------------------------------------------------------

void Runtime::frame(double unscaledDelta) {
  unscaledDelta = std::clamp(unscaledDelta, 0.0, kMaxFrameTime);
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
  runUpdates(&Component::update, true);
  runRoutines();
  runInvokes();
  runUpdates(&Component::lateUpdate, false);
  if (draw_) draw_();
  flushDestroyed();
  if (pendingScene_ >= 0) {
    performSceneLoad();
    flushDestroyed();
  }
  input_.endFrame();
}

void Runtime::startPending() {
  std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c && c->live_ && !c->started_ && !c->destroyed_) {
      c->started_ = true;
      c->start();
    }
  }
}

void Runtime::runFixedSteps() {
  fixedAccumulator_ += deltaTime_;
  int steps = 0;
  while (fixedAccumulator_ + kTimeEpsilon >= fixedDeltaTime_ && steps < kMaxFixedStepsPerFrame) {
    fixedAccumulator_ -= fixedDeltaTime_;
    ++steps;
    inFixedStep_ = true;
    runUpdates(&Component::fixedUpdate, true);
    for (PhysicsSystem* physics : physics_) physics->step(fixedDeltaTime_);
    inFixedStep_ = false;
  }
  if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, fixedDeltaTime_);
}

void Runtime::runUpdates(void (Component::*step)(), bool startLate) {
  // Walk a snapshot: components made during the walk wait for the next frame.
  std::size_t count = components_.size();
  constexpr std::size_t kPrefetchDistance = 8;
  for (std::size_t i = 0; i < count; ++i) {
    // Components live apart on the heap; fetching ahead hides the walk's cache misses.
    if (i + kPrefetchDistance < count) __builtin_prefetch(components_[i + kPrefetchDistance]);
    Component* c = components_[i];
    if (!c || !c->live_ || c->destroyed_) continue;
    if (!c->started_) {
      // Made after this frame's start pass (by a fixed step or a queued completion): it starts
      // before its first update. Made during the update: it waits for the next frame.
      if (!startLate) continue;
      c->started_ = true;
      c->start();
      if (!c->live_ || c->destroyed_) continue;
    }
    (c->*step)();
  }
}

// --- Routines --------------------------------------------------------------------------

RoutineHandle Runtime::startRoutine(Component& owner, std::string name, Routine routine) {
  if (!routine.valid()) return {};
  if (!owner.object_->activeInHierarchy() || owner.destroyed_) {
    log_.warning("Routine '" + name + "' not started: object '" + owner.object_->name() + "' is inactive");
    return {};
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = nextRoutineId_++;
  entry->owner = &owner;
  entry->ownerId = owner.id_;
  entry->name = std::move(name);
  entry->routine = std::move(routine);
  RoutineEntry& ref = *entry;
  routines_.push_back(std::move(entry));
  ref.running = true;
  ref.routine.resume();
  ref.running = false;
  if (!ref.stopped && !ref.routine.done()) scheduleAfterSuspend(ref);
  return {ref.id};
}

void Runtime::scheduleAfterSuspend(RoutineEntry& entry) {
  auto& promise = entry.routine.promise();
  if (promise.waitKind == Routine::WaitKind::Seconds) entry.resumeAt = time_ + promise.waitSeconds;
  entry.resumeFrame = frameCount_ + 1;
}

void Runtime::stopRoutines(const Component& owner, std::string_view name, std::uint64_t id, bool all) {
  for (auto& entry : routines_) {
    if (entry->stopped || entry->ownerId != owner.id_) continue;
    bool match = all || (id != 0 ? entry->id == id : entry->name == name);
    if (!match) continue;
    entry->stopped = true;
    // A routine cannot be freed while it runs; the routine pass frees it when it suspends.
    if (!entry->running) entry->routine = Routine();
  }
}

void Runtime::runRoutines() {
  std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineEntry* entry = routines_[i].get();
    if (entry->stopped || entry->routine.done()) continue;
    auto& promise = entry->routine.promise();
    bool due = false;
    switch (promise.waitKind) {
      case Routine::WaitKind::Seconds:
        due = time_ + kTimeEpsilon >= entry->resumeAt && frameCount_ >= entry->resumeFrame;
        break;
      case Routine::WaitKind::NextFrame:
        due = frameCount_ >= entry->resumeFrame;
        break;
      case Routine::WaitKind::Until:
        due = frameCount_ >= entry->resumeFrame && (!promise.waitCondition || promise.waitCondition());
        break;
      case Routine::WaitKind::None:
        due = true;
        break;
    }
    if (!due) continue;
    entry->running = true;
    entry->routine.resume();
    entry->running = false;
    if (entry->stopped) {
      entry->routine = Routine();
    } else if (!entry->routine.done()) {
      scheduleAfterSuspend(*entry);
    }
  }
  std::erase_if(routines_, [](const auto& e) { return !e->running && (e->stopped || e->routine.done()); });
}

// --- Named calls -----------------------------------------------------------------------

void Runtime::addInvoke(Component& owner, std::string name, std::function<void()> call, double delay,
                        double period) {
  if (period == 0 || (period < 0 && period != -1)) {
    log_.warning("Repeated call '" + name + "' needs a positive period; called once");
    period = -1;
  }
  auto entry = std::make_unique<InvokeEntry>();
  entry->ownerId = owner.id_;
  entry->name = std::move(name);
  entry->call = std::move(call);
  entry->due = time_ + std::max(0.0, delay);
  entry->period = period;
  invokes_.push_back(std::move(entry));
}

void Runtime::cancelInvokes(const Component& owner, std::string_view name, bool all) {
  for (auto& entry : invokes_) {
    if (entry->ownerId == owner.id_ && (all || entry->name == name)) entry->cancelled = true;
  }
}

bool Runtime::hasInvoke(const Component& owner, std::string_view name) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const auto& e) {
    return !e->cancelled && e->ownerId == owner.id_ && e->name == name;
  });
}

void Runtime::runInvokes() {
  std::size_t count = invokes_.size();
  for (std::size_t i = 0; i < count; ++i) {
    InvokeEntry* entry = invokes_[i].get();
    if (entry->cancelled || time_ + kTimeEpsilon < entry->due) continue;
    if (!componentAt(entry->ownerId)) {
      entry->cancelled = true;
      continue;
    }
    if (entry->period < 0) {
      entry->cancelled = true;
    } else {
      // The next due time follows the previous one, not the call: no drift.
      entry->due += entry->period;
    }
    auto call = entry->call;  // the call may cancel (and so reset) its own entry
    call();
  }
  std::erase_if(invokes_, [](const auto& e) { return e->cancelled; });
}

// --- Queries ---------------------------------------------------------------------------

namespace {
template <class Visit>
bool walkActive(const std::vector<Object*>& objects, const Visit& visit) {
  for (Object* o : objects) {
    if (!o->activeInHierarchy() || o->markedForDestruction()) continue;
    if (visit(*o)) return true;
    if (walkActive(o->children(), visit)) return true;
  }
  return false;
}
}  // namespace

Object* Runtime::find(std::string_view name) const {
  Object* found = nullptr;
  walkActive(roots_, [&](Object& o) {
    if (o.name() != name) return false;
    found = &o;
    return true;
  });
  return found;
}

std::vector<Object*> Runtime::findAllWithTag(std::string_view tag) const {
  std::vector<Object*> found;
  walkActive(roots_, [&](Object& o) {
    if (o.compareTag(tag)) found.push_back(&o);
    return false;
  });
  return found;
}

Object* Runtime::findWithTag(std::string_view tag) const {
  Object* found = nullptr;
  walkActive(roots_, [&](Object& o) {
    if (!o.compareTag(tag)) return false;
    found = &o;
    return true;
  });
  return found;
}

}  // namespace engine
