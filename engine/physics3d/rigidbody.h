#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

struct BodyEntry3D;

enum class ForceMode {
  Force,           // continuous: applied over the next fixed step (speed gained = force x step / mass)
  Acceleration,    // continuous, mass ignored (speed gained = acceleration x step)
  Impulse,         // at once (speed gained = impulse / mass)
  VelocityChange,  // at once, mass ignored (speed gained = the given change)
};

// Which world axes a body may not move along or turn about.
struct AxisLock {
  bool x = false, y = false, z = false;
  static constexpr AxisLock all() { return {true, true, true}; }
  bool operator==(const AxisLock&) const = default;
};

// A body of the 3D physics world. Dynamic bodies are moved by gravity, forces and contacts and
// write their pose back to their object after each step; kinematic bodies are moved by code
// only (their object's transform is pushed to the body before each step) and push dynamic
// bodies aside. Colliders on the object and on its children (without a body of their own)
// belong to it. Settings changed by code take effect at the next step, but for a body that code
// has just made dynamic: it takes the forces and velocities given to it right after.
class Rigidbody : public Component {
 public:
  float mass = 1;
  bool useGravity = true;
  bool isKinematic = false;
  float drag = 0;  // linear damping, a fraction of the speed lost per second
  float angularDrag = 0.05f;
  AxisLock freezePosition;
  AxisLock freezeRotation;

  Vec3 velocity() const;
  void setVelocity(Vec3 velocity);
  // Degrees per second about each world axis.
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 degreesPerSecond);
  // Forces and torques act only on a body in the world (enabled, on an active object).
  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

  // A copy joins the world at rest, as a new body does.
  std::unique_ptr<Component> clone() const override {
    auto copy = std::make_unique<Rigidbody>(*this);
    copy->entry_ = nullptr;
    copy->hasPendingVelocity_ = false;
    copy->pendingVelocity_ = {};
    return copy;
  }
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class Physics3D;
  friend class Collider3D;
  // A body in the world whose isKinematic changed is filed under its new kind before a force
  // or a velocity is given to it, so that neither is lost.
  void takeKindNow();
  // The world's record of this body while it takes part.
  BodyEntry3D* entry_ = nullptr;
  // A velocity set while the body is not in the world, given to it when it joins.
  Vec3 pendingVelocity_;
  bool hasPendingVelocity_ = false;
};

}  // namespace engine
