#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/runtime.h"

namespace determinism {

// FNV-1a, 64 bits: small, stable across platforms, and any changed byte changes it.
class PlayHash {
 public:
  void add(std::string_view bytes) {
    for (unsigned char byte : bytes) {
      value_ ^= byte;
      value_ *= 0x100000001b3ull;
    }
  }
  // Every object of the runtime, depth first in hierarchy order: its name, whether it is active
  // and its world position to a tenth of a millimetre (far below what play can change, well
  // above the last bits a different optimisation level may round differently).
  void addObjects(const engine::Runtime& runtime) {
    for (const engine::Object* root : runtime.roots()) addObject(*root);
  }
  std::uint64_t value() const { return value_; }

 private:
  void addObject(const engine::Object& object) {
    const engine::Vec3 p = object.transform().position();
    char line[96];
    std::snprintf(line, sizeof line, "|%d %.4f %.4f %.4f", object.activeSelf() ? 1 : 0, p.x, p.y, p.z);
    add(object.name());
    add(line);
    for (const engine::Object* child : object.children()) addObject(*child);
  }

  std::uint64_t value_ = 0xcbf29ce484222325ull;
};

}  // namespace determinism
