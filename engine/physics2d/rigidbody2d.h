#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

enum class BodyType { Dynamic, Kinematic, Static };
enum class ForceMode2D {
  Force,    // continuous: applied over the next fixed step (speed gained = force x step / mass)
  Impulse,  // at once (speed gained = impulse / mass)
};

// A body of the 2D physics world. Its object's transform is pushed to the body before
// each step when code moved it, and a dynamic body's pose is read back after the step.
// Colliders on the object and on its children (without a body of their own) belong to it.
class Rigidbody2D : public Component {
 public:
  BodyType bodyType = BodyType::Dynamic;
  float mass = 1;
  float gravityScale = 1;
  float linearDamping = 0;
  float angularDamping = 0.05f;
  bool freezeRotation = false;

  Vec2 velocity() const;
  void setVelocity(Vec2 velocity);
  // Degrees per second about z.
  float angularVelocity() const;
  void setAngularVelocity(float degreesPerSecond);
  void addForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void addTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // Backend handle, owned by the physics world.
  void* body() const { return body_; }

 private:
  friend class Physics2D;
  void* body_ = nullptr;
  Vec2 pendingVelocity_;
  bool hasPendingVelocity_ = false;
};

}  // namespace engine
