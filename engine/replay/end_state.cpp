#include "engine/replay/end_state.h"

#include <cstdio>
#include <string_view>

#include "engine/runtime.h"

namespace engine::replay {

namespace {

// FNV-1a, 64 bits: stable across platforms, and any changed byte changes it.
class Fnv {
 public:
  void add(std::string_view bytes) {
    for (unsigned char byte : bytes) {
      value_ ^= byte;
      value_ *= 0x100000001b3ull;
    }
  }
  void addObject(const Object& object) {
    const Vec3 p = object.transform().position();
    char line[96];
    std::snprintf(line, sizeof line, "|%d %.4f %.4f %.4f", object.activeSelf() ? 1 : 0, p.x, p.y, p.z);
    add(object.name());
    add(line);
    for (const Object* child : object.children()) addObject(*child);
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ull;
};

}  // namespace

std::uint64_t endStateHash(const Runtime& runtime, int score, std::uint32_t runFrame) {
  Fnv hash;
  // A copy of the generator tells its state without moving the game's own.
  Random next = runtime.random();
  char line[64];
  std::snprintf(line, sizeof line, "%d %u %u", score, runFrame, next.bits());
  hash.add(line);
  // The scene's own objects: what survives loads (the app's services, a bot or a replay driver)
  // is not part of the run.
  for (const Object* root : runtime.roots()) {
    if (!root->persistent()) hash.addObject(*root);
  }
  return hash.value();
}

}  // namespace engine::replay
