/*
 * Looks up objects by name or tag with one shared depth-first walk from the roots, parents before
 * their children, skipping inactive and marked objects.
 */
#include "engine/runtime.h"

namespace engine {

namespace {
template <class Visit>
bool walkActive(const std::vector<Object*>& objects, const Visit& visit) {
  for (Object* o : objects) {
    // Skipping an object skips everything below it too.
    if (!o->activeInHierarchy() || o->markedForDestruction()) continue;
    // True from the visitor ends the whole walk, through every level of recursion.
    if (visit(*o)) return true;
    if (walkActive(o->children(), visit)) return true;
  }
  return false;
}
}  // namespace

Object* Runtime::find(std::string_view name) const {
  Object* found = nullptr;
  walkActive(roots_, [&](Object& o) {
    if (o.name() != name) return false;
    found = &o;
    return true;
  });
  return found;
}

std::vector<Object*> Runtime::findAllWithTag(std::string_view tag) const {
  std::vector<Object*> found;
  walkActive(roots_, [&](Object& o) {
    if (o.compareTag(tag)) found.push_back(&o);
    // Never stops early, so every match is collected.
    return false;
  });
  return found;
}

Object* Runtime::findWithTag(std::string_view tag) const {
  Object* found = nullptr;
  walkActive(roots_, [&](Object& o) {
    if (!o.compareTag(tag)) return false;
    found = &o;
    return true;
  });
  return found;
}

}  // namespace engine
