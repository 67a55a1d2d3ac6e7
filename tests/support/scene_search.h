#pragma once

#include <string_view>

#include "engine/object.h"
#include "engine/runtime.h"

namespace testing_support {

// The first object of that name in the scene, shown or not (the runtime's own search sees only
// active objects, and layout tests must switch hidden panels on).
inline engine::Object* findShownOrNot(engine::Object& object, std::string_view name) {
  if (object.name() == name) return &object;
  for (std::size_t i = 0; engine::Object* child = object.child(i); ++i) {
    if (engine::Object* found = findShownOrNot(*child, name)) return found;
  }
  return nullptr;
}

inline engine::Object* findShownOrNot(const engine::Runtime& runtime, std::string_view name) {
  for (engine::Object* root : runtime.roots()) {
    if (engine::Object* found = findShownOrNot(*root, name)) return found;
  }
  return nullptr;
}

}  // namespace testing_support
