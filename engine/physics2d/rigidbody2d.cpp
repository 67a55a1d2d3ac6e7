/*
 * Forwards velocity, force and torque calls to the Box2D body behind entry_, looked up afresh on
 * each call. Without one, only linear velocity is kept for later. Enabling asks Physics2D to add
 * the body; disabling or destroying asks it to remove it.
 */
#include "engine/physics2d/rigidbody2d.h"

#include "engine/physics2d/entries.h"
#include "engine/physics2d/physics2d.h"

namespace engine {

namespace {
b2Body* bodyOf(const BodyEntry* entry) {
  return entry ? entry->body : nullptr;
}
}  // namespace

Vec2 Rigidbody2D::velocity() const {
  b2Body* body = bodyOf(entry_);
  if (!body) return pendingVelocity_;
  b2Vec2 v = body->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::setVelocity(Vec2 velocity) {
  if (b2Body* body = bodyOf(entry_)) {
    body->SetLinearVelocity({velocity.x, velocity.y});
    return;
  }
  // Kept until the body joins the world.
  pendingVelocity_ = velocity;
  // Marks that a velocity was set, so even zero counts as one.
  hasPendingVelocity_ = true;
}

float Rigidbody2D::angularVelocity() const {
  b2Body* body = bodyOf(entry_);
  // Box2D works in radians: pi per second reads as 180.
  return body ? body->GetAngularVelocity() * kRadToDeg : 0;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
  if (b2Body* body = bodyOf(entry_)) body->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

void Rigidbody2D::addForce(Vec2 force, ForceMode2D mode) {
  b2Body* body = bodyOf(entry_);
  if (!body) return;
  if (mode == ForceMode2D::Force) {
    // True wakes a sleeping body, which would otherwise ignore the force.
    body->ApplyForceToCenter({force.x, force.y}, true);
  } else {
    body->ApplyLinearImpulseToCenter({force.x, force.y}, true);
  }
}

void Rigidbody2D::addTorque(float torque, ForceMode2D mode) {
  b2Body* body = bodyOf(entry_);
  if (!body) return;
  if (mode == ForceMode2D::Force) {
    body->ApplyTorque(torque, true);
  } else {
    // Changes the spin at once, by impulse over rotational inertia, not mass: 6 on inertia 2 adds
    // 3 radians per second.
    body->ApplyAngularImpulse(torque, true);
  }
}

void Rigidbody2D::onEnable() {
  Physics2D::of(runtime()).addBody(*this);
}

void Rigidbody2D::onDisable() {
  Physics2D::of(runtime()).removeBody(*this);
}

void Rigidbody2D::onDestroy() {
  Physics2D::of(runtime()).removeBody(*this);
}

}  // namespace engine
