#pragma once

#include "engine/ref.h"
#include "engine/runtime.h"

namespace splashrun {

// The per-process `instance` field of a Splashrun component class: the last one created.
// It reads as empty once that component is gone with its scene.
template <class T>
struct LatestInstance {
  engine::Ref<T> instance;
};

// A reader's hold on one class's `instance` field in its runtime: finds the field once, then
// reads it like the field itself, so a component that asks every frame or physics step does not
// search the runtime's table of per-process state each time.
template <class T>
class InstanceSlot {
 public:
  T* get(engine::Runtime& runtime) const {
    if (!slot_) slot_ = &runtime.statics<LatestInstance<T>>();
    return slot_->instance.get();
  }

 private:
  mutable LatestInstance<T>* slot_ = nullptr;
};

template <class T>
T* latestInstance(engine::Runtime& runtime) {
  return runtime.statics<LatestInstance<T>>().instance.get();
}

template <class T>
void becomeLatestInstance(T& component) {
  component.runtime().template statics<LatestInstance<T>>().instance = &component;
}

}  // namespace splashrun
