/*
 * Puts the collider into its runtime's 3D world on enable and takes it out on disable or destroy.
 */
#include "engine/physics3d/collider3d.h"

#include "engine/object.h"
#include "engine/physics3d/physics3d.h"
#include "engine/physics3d/rigidbody.h"

namespace engine {

Rigidbody* Collider3D::attachedRigidbody() const {
  for (const Object* o = &object(); o; o = o->parent()) {
    // A body outside the world is passed over, so an ancestor's may be found instead.
    if (auto* body = o->get<Rigidbody>(); body && body->entry_) return body;
  }
  return nullptr;
}

void Collider3D::onEnable() {
  Physics3D::of(runtime()).addCollider(*this);
}

void Collider3D::onDisable() {
  Physics3D::of(runtime()).removeCollider(*this);
}

void Collider3D::onDestroy() {
  Physics3D::of(runtime()).removeCollider(*this);
}

}  // namespace engine
