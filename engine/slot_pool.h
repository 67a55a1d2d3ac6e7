#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/ref.h"

namespace engine {

// Slots named by Id (index plus generation). allocate() takes a free slot, reusing freed ones;
// release() empties a slot and bumps its generation, so every Id that named it reads as empty
// from then on, even once the slot is reused. Slot 0 is never handed out: a default Id never
// resolves. `Payload` is a pointer or an owning pointer; an empty one means "no payload".
template <class Payload>
class SlotPool {
 public:
  SlotPool() : slots_(1) {}

  Id allocate(Payload payload) {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.payload = std::move(payload);
    return {index, slot.generation};
  }

  // The payload of a live id; null for a released, reused or unknown one.
  const Payload* find(Id id) const {
    if (id.index == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation && slot.payload ? &slot.payload : nullptr;
  }

  // Empties the slot before its payload goes, so ids of it read as empty while an owned
  // payload is being destroyed.
  void release(Id id) {
    if (!find(id)) return;
    Slot& slot = slots_[id.index];
    // An owned payload is destroyed when this goes out of scope, after the slot reads as empty.
    [[maybe_unused]] Payload leaving = std::exchange(slot.payload, Payload{});
    if (++slot.generation == 0) slot.generation = 1;
    free_.push_back(id.index);
  }

  // Empties every slot, the last made first.
  void clear() {
    for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) it->payload = Payload{};
  }

  // Slots ever made (live or free), slot 0 left out.
  std::size_t capacity() const { return slots_.size() - 1; }

 private:
  struct Slot {
    Payload payload{};
    std::uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

}  // namespace engine
