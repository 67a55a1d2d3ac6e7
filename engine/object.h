#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/transform.h"

namespace engine {

class Runtime;

// A thing in a scene: name, tag, active flag, transform, ordered children and components.
// Objects are owned by the runtime; everything else holds Ref<Object>.
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  Runtime& runtime() const { return *runtime_; }
  Id id() const { return id_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);
  // The unscaled time at which the object was made or last became active in the hierarchy: how
  // long it has been in front of the player (the UI holds back presses on what just appeared).
  double shownSince() const { return shownSince_; }
  bool markedForDestruction() const { return destroyed_; }
  bool persistent() const;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // Hierarchy. Children keep the order of their sibling index (also the UI drawing order).
  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  Object* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  // A direct child by name, active or not.
  Object* findChild(std::string_view name) const;
  // Moves the object under `parent` (null: to the top level); with keepWorldPosition it keeps its
  // world position, rotation and scale, else its local ones. A parent that is this object, one
  // of its descendants or marked for destruction is a failed check: nothing changes.
  void setParent(Object* parent, bool keepWorldPosition = false);
  // True when `ancestor` is this object or one of its parents.
  bool isSelfOrBelow(const Object& ancestor) const;
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsLastSibling() { setSiblingIndex(static_cast<int>(siblingCount()) - 1); }
  void setAsFirstSibling() { setSiblingIndex(0); }

  // Components. add() runs awake (and onEnable) at once when the object is active,
  // except while a scene or template is being built: then it runs when the build ends,
  // after every field has been set.
  template <class T, class... Args>
  T& add(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    attach(std::move(component));
    return ref;
  }
  template <class T>
  T* get() const {
    for (const auto& c : components_) {
      if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->markedForDestruction()) return typed;
    }
    return nullptr;
  }
  // This object first, then its children depth first; inactive ones only when asked.
  template <class T>
  T* getInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* found = get<T>()) return found;
    for (Object* child : children_) {
      if (auto* found = child->getInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> getAllInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    collectInChildren(found, includeInactive);
    return found;
  }
  template <class T>
  T* getInParent() const {
    for (const Object* o = this; o; o = o->parent_) {
      if (auto* found = o->get<T>()) return found;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Adds a copy of another object's component (its clone()); null when it cannot be copied.
  Component* addCopyOf(const Component& source);

 private:
  friend class Runtime;
  friend struct Transform;
  Object(Runtime& runtime, std::string name);

  template <class T>
  void collectInChildren(std::vector<T*>& found, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
      if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->markedForDestruction())
        found.push_back(typed);
    }
    for (Object* child : children_) child->collectInChildren(found, includeInactive);
  }

  void attach(std::unique_ptr<Component> component);
  std::size_t siblingCount() const;
  void refreshActiveInHierarchy();

  Runtime* runtime_;
  Id id_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  double shownSince_ = 0;
  bool destroyed_ = false;
  bool persistent_ = false;
  Transform transform_;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::getComponent() const {
  return object_->get<T>();
}

}  // namespace engine
