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

template <class T>
T* latestInstance(engine::Runtime& runtime) {
  return runtime.statics<LatestInstance<T>>().instance.get();
}

template <class T>
void becomeLatestInstance(T& component) {
  component.runtime().template statics<LatestInstance<T>>().instance = &component;
}

}  // namespace splashrun
