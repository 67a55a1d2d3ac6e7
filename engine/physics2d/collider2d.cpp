/*
 * Enters a collider into the physics world while it is enabled and finds its body by walking up
 * the parents.
 */
#include "engine/physics2d/collider2d.h"

#include "engine/object.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/rigidbody2d.h"

namespace engine {

Rigidbody2D* Collider2D::attachedRigidbody() const {
  for (const Object* o = &object(); o; o = o->parent()) {
    if (auto* body = o->get<Rigidbody2D>(); body && body->entry_) return body;
  }
  return nullptr;
}

void Collider2D::onEnable() {
  Physics2D::of(runtime()).addCollider(*this);
}

void Collider2D::onDisable() {
  Physics2D::of(runtime()).removeCollider(*this);
}

void Collider2D::onDestroy() {
  // Does nothing when onDisable() came first, since removal clears entry_.
  Physics2D::of(runtime()).removeCollider(*this);
}

}  // namespace engine
