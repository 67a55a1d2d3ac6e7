#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Runtime;
class Object;

// Builds the objects of one scene. Awake of the built components runs when it returns.
using SceneBuilder = std::function<void(Runtime&)>;

struct SceneEntry {
  int index;
  std::string name;
  SceneBuilder build;
};

// The build list: scenes by index and name.
class SceneList {
 public:
  // Appends a scene; its index is its position in the list.
  int add(std::string name, SceneBuilder build) {
    int index = static_cast<int>(entries_.size());
    entries_.push_back({index, std::move(name), std::move(build)});
    return index;
  }
  const SceneEntry* find(std::string_view name) const {
    for (const auto& e : entries_) {
      if (e.name == name) return &e;
    }
    return nullptr;
  }
  const SceneEntry* at(int index) const {
    return index >= 0 && index < static_cast<int>(entries_.size()) ? &entries_[index] : nullptr;
  }
  std::size_t size() const { return entries_.size(); }
  const std::vector<SceneEntry>& entries() const { return entries_; }

 private:
  std::vector<SceneEntry> entries_;
};

// An object description that is not in any scene; copies are made from it with
// Runtime::instantiate at a position and rotation. The builder adds the components
// and children of one copy and sets their fields.
struct Template {
  std::string name;
  std::function<void(Object&)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace engine
