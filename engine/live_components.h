#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/component.h"

namespace engine {

// The components that get per-frame calls (awake, enabled, on an active object and not yet
// disabled), kept in creation order. The frame's walks visit these instead of every component
// the scene holds, so the inactive copies a game keeps in pools cost nothing per frame.
class LiveComponents {
 public:
  void add(Component& component) {
    list_.insert(lowerBound(component.order_), &component);
    ++changes_;
  }

  void remove(Component& component) {
    auto it = lowerBound(component.order_);
    if (it == list_.end() || *it != &component) return;
    list_.erase(it);
    ++changes_;
  }

  // Calls visit for each component, in creation order, that is live when the walk reaches it and
  // was made before `end` (its place in the runtime's creation-ordered list). A visit may make,
  // enable or disable components: the walk then finds its place again after the last one visited.
  template <class Visit>
  void walk(std::size_t end, Visit&& visit) {
    constexpr std::size_t kPrefetchDistance = 8;
    std::uint64_t seen = changes_;
    // The list only moves when it changes, so its start and the walk's stop are held until then.
    Component* const* list = list_.data();
    std::size_t stop = static_cast<std::size_t>(lowerBound(end) - list_.begin());
    for (std::size_t i = 0; i < stop;) {
      Component* component = list[i];
      // Components live apart on the heap; fetching ahead hides the walk's cache misses.
      if (i + kPrefetchDistance < stop) __builtin_prefetch(list[i + kPrefetchDistance]);
      visit(*component);
      if (changes_ == seen) {
        ++i;
        continue;
      }
      seen = changes_;
      list = list_.data();
      stop = static_cast<std::size_t>(lowerBound(end) - list_.begin());
      i = static_cast<std::size_t>(upperBound(component->order_) - list_.begin());
    }
  }

  std::size_t size() const { return list_.size(); }

 private:
  std::vector<Component*>::iterator lowerBound(std::size_t order) {
    return std::lower_bound(list_.begin(), list_.end(), order,
                            [](const Component* c, std::size_t o) { return c->order_ < o; });
  }
  std::vector<Component*>::iterator upperBound(std::size_t order) {
    return std::upper_bound(list_.begin(), list_.end(), order,
                            [](std::size_t o, const Component* c) { return o < c->order_; });
  }

  std::vector<Component*> list_;
  std::uint64_t changes_ = 0;  // bumped by every add and remove, so a walk knows to find its place
};

}  // namespace engine
