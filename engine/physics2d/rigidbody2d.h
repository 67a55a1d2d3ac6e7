#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

struct BodyEntry;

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
  // Forces and torques act only on a body in the world (enabled, on an active object).
  void addForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void addTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  // A copy joins the world at rest, as a new body does.
  std::unique_ptr<Component> clone() const override {
    auto copy = std::make_unique<Rigidbody2D>(*this);
    copy->entry_ = nullptr;
    copy->hasPendingVelocity_ = false;
    copy->pendingVelocity_ = {};
    return copy;
  }
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class Physics2D;
  friend class Collider2D;
  // The world's record of this body while it takes part.
  BodyEntry* entry_ = nullptr;
  // A velocity set while the body is not in the world, given to it when it joins.
  Vec2 pendingVelocity_;
  bool hasPendingVelocity_ = false;
};

}  // namespace engine
