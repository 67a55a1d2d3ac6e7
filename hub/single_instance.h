#pragma once

#include "engine/ref.h"
#include "engine/runtime.h"

namespace hub {

// What a second instance of a single-instance component does when it is created.
enum class Duplicate {
  RemoveComponent,   // removes its own component; its object stays
  RemoveObject,      // removes its whole object
  StayUnregistered,  // stays, unregistered, until the registered one is gone
};

// The per-process `Instance` of a component class. Reads as empty once the registered
// component has been removed, so the next one created can take the place.
template <class T>
struct InstanceSlot {
  engine::Ref<T> instance;
};

template <class T>
T* instanceOf(engine::Runtime& runtime) {
  return runtime.statics<InstanceSlot<T>>().instance.get();
}

// Registers the component as the single instance of T when the place is free, and then
// keeps its object across scene loads if asked. Otherwise applies the duplicate rule.
// Returns whether the component was registered.
template <class T>
bool claimInstance(T& component, Duplicate rule, bool keepAcrossLoads) {
  engine::Runtime& runtime = component.runtime();
  auto& slot = runtime.statics<InstanceSlot<T>>();
  if (!slot.instance) {
    slot.instance = &component;
    if (keepAcrossLoads) runtime.keepAcrossLoads(component.object());
    return true;
  }
  if (slot.instance.get() == &component) return true;
  switch (rule) {
    case Duplicate::RemoveComponent:
      runtime.destroy(component);
      break;
    case Duplicate::RemoveObject:
      runtime.destroy(component.object());
      break;
    case Duplicate::StayUnregistered:
      break;
  }
  return false;
}

}  // namespace hub
