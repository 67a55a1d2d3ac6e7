/*
 * Connects Ref to the runtime's id lookups; both resolvers need a non-null runtime, which Ref::get
 * checks first.
 */
#include "engine/ref.h"

#include "engine/check.h"
#include "engine/runtime.h"

namespace engine {

Object* resolveObject(const Runtime* runtime, Id id) {
  return runtime->objectAt(id);
}

Component* resolveComponent(const Runtime* runtime, Id id) {
  return runtime->componentAt(id);
}

void emptyRefDereferenced(Runtime* runtime) {
  // A default-made Ref has no runtime, hence no log.
  fatalCheckFailed(runtime ? &runtime->log() : nullptr,
                   "An empty Ref was dereferenced (its target was destroyed or never set)");
}

}  // namespace engine
