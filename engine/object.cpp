/*
 * Maintains an object's place in the hierarchy, its active state and its components. Parent
 * pointers and child lists mirror each other, with top-level objects listed in the runtime's
 * roots, so a move has to update both. Activity in the hierarchy is cached per object and pushed
 * down the tree when a flag or a parent changes, and the runtime is told of each change.
 */
#include "engine/object.h"

#include <algorithm>

#include "engine/check.h"
#include "engine/runtime.h"

namespace engine {

Object::Object(Runtime& runtime, std::string name) : runtime_(&runtime), name_(std::move(name)) {
  transform_.owner_ = this;
}

Object::~Object() = default;

bool Object::persistent() const {
  const Object* root = this;
  while (root->parent_) root = root->parent_;
  return root->persistent_;
}

void Object::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  refreshActiveInHierarchy();
}

void Object::refreshActiveInHierarchy() {
  bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  // Descendants depend on this object only through the cached flag, so an unchanged flag ends the
  // walk: activating the parent of a child whose activeSelf_ is false leaves that child's subtree
  // alone.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (now) shownSince_ = runtime_->unscaledTime();
  runtime_->onObjectActivityChanged(*this);
  for (Object* child : children_) child->refreshActiveInHierarchy();
}

Object* Object::findChild(std::string_view name) const {
  for (Object* child : children_) {
    if (child->name_ == name) return child;
  }
  return nullptr;
}

bool Object::isSelfOrBelow(const Object& ancestor) const {
  for (const Object* o = this; o; o = o->parent_) {
    if (o == &ancestor) return true;
  }
  return false;
}

void Object::setParent(Object* parent, bool keepWorldPosition) {
  if (parent == parent_) return;
  // A cycle would leave the chain without a root: persistent() and destroy would never end.
  ENGINE_CHECK(!parent || !parent->isSelfOrBelow(*this), runtime_->log(),
               "Object '" + name_ + "' cannot become a child of '" + parent->name_ +
                   "': that is the object itself or below it");
  ENGINE_CHECK(!parent || !parent->destroyed_, runtime_->log(),
               "Object '" + name_ + "' cannot become a child of '" + parent->name_ +
                   "': it is marked for destruction");
  // Read before the move, because the same local values give another world pose once parent_
  // changes.
  const WorldPose world = transform_.worldPose();
  runtime_->detachFromParent(*this);
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
  } else {
    runtime_->roots_.push_back(this);
  }
  if (keepWorldPosition) {
    // The whole pose stays: a child of a scaled parent would otherwise take that scale twice.
    transform_.setLossyScale(world.scale);
    transform_.setPosition(world.position);
    transform_.setRotation(world.rotation);
  }
  refreshActiveInHierarchy();
}

std::size_t Object::siblingCount() const {
  return parent_ ? parent_->children_.size() : runtime_->roots_.size();
}

int Object::siblingIndex() const {
  const auto& siblings = parent_ ? parent_->children_ : runtime_->roots_;
  auto it = std::find(siblings.begin(), siblings.end(), this);
  return static_cast<int>(it - siblings.begin());
}

void Object::setSiblingIndex(int index) {
  auto& siblings = parent_ ? parent_->children_ : runtime_->roots_;
  auto it = std::find(siblings.begin(), siblings.end(), this);
  if (it == siblings.end()) return;
  siblings.erase(it);
  // Clamped after the erase, so the limit is the list without this object: moving the first of
  // three to index 5 gives 2, which appends it.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

void Object::attach(std::unique_ptr<Component> component) {
  // The back pointers are set before registration, since that may run awake at once and the
  // component must already reach its object.
  component->object_ = this;
  component->runtime_ = runtime_;
  Component& added = *component;
  components_.push_back(std::move(component));
  runtime_->registerComponent(added);
}

}  // namespace engine
