#include "engine/object_copy.h"

#include <typeinfo>
#include <vector>

#include "engine/runtime.h"

namespace engine {

Component* Object::addCopyOf(const Component& source) {
  std::unique_ptr<Component> copy = source.clone();
  if (!copy) return nullptr;
  // Set before attach(), so the component is registered with its source's enabled state.
  copy->enabled_ = source.enabled_;
  Component& added = *copy;
  attach(std::move(copy));
  return &added;
}

namespace {

bool isWithin(const Object* object, const Object& root) {
  for (; object; object = object->parent()) {
    if (object == &root) return true;
  }
  return false;
}

// Copies `source` under `parent` with the same local values; then its children, from a list
// taken before anything is made, so the copies never show up in the walk.
Object& copyTree(Runtime& rt, const Object& source, Object* parent) {
  Object& copy = rt.createObject(source.name(), parent);
  copy.setTag(source.tag());
  copy.transform().localPosition = source.transform().localPosition;
  copy.transform().localRotation = source.transform().localRotation;
  copy.transform().localScale = source.transform().localScale;
  for (const auto& component : source.components()) {
    if (component->markedForDestruction()) continue;
    if (!copy.addCopyOf(*component)) {
      rt.log().warning(std::string("Copy of '") + source.name() + "': a component of type " +
                       typeid(*component).name() + " cannot be copied and is left out");
    }
  }
  const std::vector<Object*> children = source.children();
  for (const Object* child : children) {
    if (!child->markedForDestruction()) copyTree(rt, *child, &copy);
  }
  // Uses the object's own flag, not the inherited one: a child that is off only because of its
  // parent comes on again with the copied parent.
  copy.setActive(source.activeSelf());
  return copy;
}

}  // namespace

Object& copyObject(const Object& source, Vec3 position, Quat rotation, Object* parent) {
  Runtime& rt = source.runtime();
  if (isWithin(parent, source)) {
    rt.log().warning("Copy of '" + source.name() + "' cannot go inside itself; it goes top level");
    parent = nullptr;
  }
  Object* made = nullptr;
  rt.build([&] {
    made = &copyTree(rt, source, parent);
    // Under a scaled parent the copy keeps the size it is drawn at, not its local number.
    made->transform().setLossyScale(source.transform().lossyScale());
    made->transform().setPosition(position);
    made->transform().setRotation(rotation);
  });
  return *made;
}

Object& copyObject(const Object& source, Object* parent) {
  return copyObject(source, source.transform().position(), source.transform().rotation(), parent);
}

}  // namespace engine
