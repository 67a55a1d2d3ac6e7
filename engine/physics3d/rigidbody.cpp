/*
 * Turns velocity, force and torque requests on a component into calls on its Bullet body, reached
 * through entry_, the record it shares with the physics world. A null entry_ means the body is not
 * in the world: forces, torques and angular velocity are then dropped, while a linear velocity is
 * stored for later. Enabling joins the world; disabling or destroying leaves it.
 */
#include "engine/physics3d/rigidbody.h"

#include "engine/physics3d/entries.h"
#include "engine/physics3d/physics3d.h"
#include "engine/physics3d/shapes3d.h"

namespace engine {

namespace {

btRigidBody* bodyOf(const BodyEntry3D* entry) {
  return entry ? entry->body.get() : nullptr;
}

// Code-moved bodies take no forces.
btRigidBody* dynamicBodyOf(const BodyEntry3D* entry) {
  btRigidBody* body = bodyOf(entry);
  return body && !entry->kinematic ? body : nullptr;
}

btVector3 degreesToRadians(Vec3 v) {
  return toBullet(v * kDegToRad);
}

}  // namespace

Vec3 Rigidbody::velocity() const {
  btRigidBody* body = bodyOf(entry_);
  return body ? fromBullet(body->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::setVelocity(Vec3 velocity) {
  // Must come before the dynamicBodyOf test, which reads the kind filed in the entry rather than
  // isKinematic.
  takeKindNow();
  if (btRigidBody* body = dynamicBodyOf(entry_)) {
    // The linear factor scales each axis, so an axis with factor 0 gets no speed.
    body->setLinearVelocity(toBullet(velocity) * body->getLinearFactor());
    return;
  }
  // A kinematic body in the world ignores the velocity; it is not stored either.
  if (entry_) return;
  // Kept until the body joins the world.
  pendingVelocity_ = velocity;
  hasPendingVelocity_ = true;
}

Vec3 Rigidbody::angularVelocity() const {
  btRigidBody* body = bodyOf(entry_);
  return body ? fromBullet(body->getAngularVelocity()) * kRadToDeg : Vec3{};
}

void Rigidbody::setAngularVelocity(Vec3 degreesPerSecond) {
  if (btRigidBody* body = dynamicBodyOf(entry_)) {
    body->setAngularVelocity(degreesToRadians(degreesPerSecond) * body->getAngularFactor());
  }
}

void Rigidbody::takeKindNow() {
  if (entry_) Physics3D::of(runtime()).takeKind(*this);
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
  takeKindNow();
  btRigidBody* body = dynamicBodyOf(entry_);
  if (!body) return;
  const btVector3 f = toBullet(force);
  switch (mode) {
    case ForceMode::Force:
      body->applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Dividing by the inverse mass multiplies by the mass, which the step divides out again: at
      // mass 2, an acceleration of 3 becomes a force of 6.
      body->applyCentralForce(f / body->getInvMass());
      break;
    case ForceMode::Impulse:
      body->applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      // Bullet's force and impulse calls apply the linear factor themselves; a velocity set
      // directly needs it here.
      body->setLinearVelocity(body->getLinearVelocity() + f * body->getLinearFactor());
      break;
  }
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
  btRigidBody* body = dynamicBodyOf(entry_);
  if (!body) return;
  const btVector3 t = toBullet(torque);
  switch (mode) {
    case ForceMode::Force:
      body->applyTorque(t);
      break;
    case ForceMode::Acceleration:
      // Inverting the inverse inertia tensor gives the world-space inertia, which plays the part
      // mass does in addForce.
      body->applyTorque(body->getInvInertiaTensorWorld().inverse() * t);
      break;
    case ForceMode::Impulse:
      body->applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      body->setAngularVelocity(body->getAngularVelocity() + t * body->getAngularFactor());
      break;
  }
}

void Rigidbody::onEnable() {
  Physics3D::of(runtime()).addBody(*this);
}

void Rigidbody::onDisable() {
  Physics3D::of(runtime()).removeBody(*this);
}

void Rigidbody::onDestroy() {
  Physics3D::of(runtime()).removeBody(*this);
}

}  // namespace engine
