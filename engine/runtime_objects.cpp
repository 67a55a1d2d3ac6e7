// The runtime's objects and components: the pools behind Ref, the lifecycle calls, building and
// destroying. The frame and the scene flow are in runtime.cpp.
#include <algorithm>

#include "engine/runtime.h"

namespace engine {

// --- Pools -----------------------------------------------------------------------------

Object* Runtime::objectAt(Id id) const {
  const auto* owned = objectPool_.find(id);
  return owned ? owned->get() : nullptr;
}

Component* Runtime::componentAt(Id id) const {
  Component* const* found = componentPool_.find(id);
  return found ? *found : nullptr;
}

Object& Runtime::createObject(std::string name, Object* parent) {
  auto owned = std::unique_ptr<Object>(new Object(*this, std::move(name)));
  Object& object = *owned;
  // The pool takes ownership, but the object stays at its heap address, so the reference above
  // remains valid.
  object.id_ = objectPool_.allocate(std::move(owned));
  object.shownSince_ = unscaledTime_;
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
  component.id_ = componentPool_.allocate(&component);
  // order_ is the component's index in components_; releaseComponent() relies on it to find the
  // entry.
  component.order_ = components_.size();
  components_.push_back(&component);
  // Inside a build awake() waits for the outermost build to end; outside one it runs before this
  // call returns, if the object is active.
  if (buildDepth_ > 0) {
    pendingAwake_.push_back(&component);
  } else {
    wake(component);
  }
}

void Runtime::releaseComponent(Component& component) {
  componentPool_.release(component.id_);
  // Nulling the entry instead of erasing it keeps the order_ of the other components right and
  // lets a loop over the list go on.
  components_[component.order_] = nullptr;
  ++removedComponents_;
}

void Runtime::compactComponents() {
  // Compaction waits for at least 64 holes that make up a quarter of the list: 64 holes in 256
  // entries compact, 64 in 300 do not.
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
  // Taken out first, because an awake() may run a build of its own, which fills and empties
  // pendingAwake_ again.
  auto pending = std::move(pendingAwake_);
  pendingAwake_.clear();
  for (Component* component : pending) {
    if (componentAt(component->id_) == component) wake(*component);
  }
}

void Runtime::wake(Component& component) {
  // A component on an inactive object is left unwoken here; onObjectActivityChanged() tries again
  // when the activity changes.
  if (component.destroyed_ || component.awoken_ || !component.object_->activeInHierarchy()) return;
  component.awoken_ = true;
  component.awake();
  refreshLive(component);
}

void Runtime::refreshLive(Component& component) {
  // Requiring awoken_ keeps onEnable() from running before awake(). Callbacks run only when the
  // result differs from live_, and the flag is set first, so a nested call with the same result
  // does nothing.
  bool shouldBeLive = component.awoken_ && component.enabled_ && !component.destroyed_ &&
                      component.object_->activeInHierarchy();
  if (shouldBeLive == component.live_) return;
  setLive(component, shouldBeLive);
  if (shouldBeLive) {
    component.onEnable();
  } else {
    component.onDisable();
  }
}

void Runtime::setLive(Component& component, bool live) {
  component.live_ = live;
  if (live) {
    liveComponents_.add(component);
  } else {
    liveComponents_.remove(component);
  }
}

void Runtime::onObjectActivityChanged(Object& object) {
  // Index loop: a callback may add components to this object.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& component = *object.components_[i];
    // Inactivity stops the routines, even of a disabled component, but leaves named calls
    // scheduled; only forget() cancels both.
    if (!object.activeInHierarchy()) scheduler_.stopAll(component);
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
    // Set after the builder, so this placement replaces one the builder chose, and inside the
    // build, so awake() already sees it.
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

void Runtime::keepAcrossLoads(Object& object) {
  Object* root = &object;
  while (root->parent_) root = root->parent_;
  // Only the root carries the flag, since performSceneLoad() looks at nothing below the roots.
  root->persistent_ = true;
}

void Runtime::detachFromParent(Object& object) {
  auto& siblings = object.parent_ ? object.parent_->children_ : roots_;
  std::erase(siblings, &object);
  object.parent_ = nullptr;
}

// --- Destruction -----------------------------------------------------------------------

void Runtime::destroy(Object& object, double delay) {
  if (object.destroyed_) return;
  if (delay > 0) {
    // The object is not marked yet and keeps getting updates until it is due: at time 5 with delay
    // 2 that is 7. The id is stored instead of a pointer because the object may be gone by then.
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
  // Only the top object is queued; destroyNow() gathers the subtree itself. live_ is left alone
  // here so that the flush still knows which components need onDisable().
  destroyQueue_.push_back(object.id_);
}

void Runtime::destroy(Component& component) {
  if (component.destroyed_) return;
  component.destroyed_ = true;
  componentDestroyQueue_.push_back(component.id_);
}

void Runtime::destroyComponentNow(Component& component) {
  scheduler_.forget(component);
  if (component.live_) {
    setLive(component, false);
    component.onDisable();
  }
  if (component.awoken_) component.onDestroy();
  // Must come before the erase below, which frees the component whose id_ and order_ this reads.
  releaseComponent(component);
  auto& list = component.object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; });
  if (it != list.end()) list.erase(it);
}

// The order: onDisable of every component, the parent's before its children's (as when the
// subtree is deactivated); then onDestroy in the same order, so every onDestroy still finds the
// whole subtree in place; then the objects are freed, children before their parent.
void Runtime::destroyNow(Object& object) {
  std::vector<Object*> subtree{&object};
  // Breadth first, by index because push_back may move the vector. If A holds B and C, and B holds
  // D, the list is A, B, C, D, and the reverse walk at the end frees D, C, B, A.
  for (std::size_t i = 0; i < subtree.size(); ++i) {
    for (Object* child : subtree[i]->children_) subtree.push_back(child);
  }
  for (Object* o : subtree) {
    o->destroyed_ = true;
    for (auto& component : o->components_) {
      component->destroyed_ = true;
      scheduler_.forget(*component);
      if (component->live_) {
        setLive(*component, false);
        component->onDisable();
      }
    }
  }
  for (Object* o : subtree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      // A component that never awoke gets no onDestroy().
      if (o->components_[i]->awoken_) o->components_[i]->onDestroy();
    }
  }
  detachFromParent(object);
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    Object* o = *it;
    for (auto& component : o->components_) releaseComponent(*component);
    --liveObjects_;
    objectPool_.release(o->id_);
  }
}

void Runtime::flushDestroyed() {
  for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
    if (time_ + kClockEpsilon >= it->due) {
      // With no delay passed, destroy() only marks and queues, so delayedDestroys_ does not change
      // under this iterator, and the loop below frees the object in the same flush.
      if (Object* o = objectAt(it->object)) destroy(*o);
      it = delayedDestroys_.erase(it);
    } else {
      ++it;
    }
  }
  // onDestroy may mark more; keep going until nothing is left.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // Each round works on a queue moved out of the member, so callbacks can queue more without
    // disturbing the walk. Ids that no longer resolve, such as a component freed with its object,
    // are skipped.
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
  // Done last, after this flush's callbacks, because it shifts entries and rewrites order_.
  compactComponents();
}

}  // namespace engine
