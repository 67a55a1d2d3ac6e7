#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Rigidbody;
struct ColliderEntry3D;
struct Transform;

// A shape of the 3D physics world. A trigger only reports overlaps (onTriggerEnter /
// onTriggerExit); a solid collider reports contacts (onCollisionEnter / Stay / Exit). Both go
// to the components of the collider's object and of its body's object, after the fixed step
// that found them. A collider without a body is static: code may still move it. Its shape
// follows its object (position, rotation, scale) and its own fields; whatever code changes
// is taken up at the next step.
//
// A pair reports only when at least one side has a body (dynamic or kinematic): two static
// colliders never report, whatever code does to them.
class Collider3D : public Component {
 public:
  bool isTrigger = false;
  // Centre of the shape in the object's own space.
  Vec3 center;
  float friction = 0.5f;
  float bounciness = 0;

  // The body this collider belongs to: on its object or the nearest ancestor; null if static.
  Rigidbody* attachedRigidbody() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  enum class Shape { Box, Sphere, Capsule };
  virtual Shape shape() const = 0;

  // A copy of the shape and its settings, outside the world until it is enabled.
  std::unique_ptr<Component> clone() const final {
    std::unique_ptr<Collider3D> copy = cloneShape();
    copy->entry_ = nullptr;
    return copy;
  }

 protected:
  virtual std::unique_ptr<Collider3D> cloneShape() const = 0;

 private:
  friend class Physics3D;
  // The world's record of this collider while it takes part.
  ColliderEntry3D* entry_ = nullptr;
};

class BoxCollider final : public Collider3D {
 public:
  Vec3 size{1, 1, 1};
  Shape shape() const override { return Shape::Box; }

 protected:
  std::unique_ptr<Collider3D> cloneShape() const override { return std::make_unique<BoxCollider>(*this); }
};

class SphereCollider final : public Collider3D {
 public:
  float radius = 0.5f;
  Shape shape() const override { return Shape::Sphere; }

 protected:
  std::unique_ptr<Collider3D> cloneShape() const override { return std::make_unique<SphereCollider>(*this); }
};

// A cylinder with half spheres at its ends. `height` is the whole length, caps included
// (never less than the diameter); the capsule lies along the object's axis `direction`.
class CapsuleCollider final : public Collider3D {
 public:
  enum class Axis { X, Y, Z };
  float radius = 0.5f;
  float height = 2;
  Axis direction = Axis::Y;
  Shape shape() const override { return Shape::Capsule; }

 protected:
  std::unique_ptr<Collider3D> cloneShape() const override { return std::make_unique<CapsuleCollider>(*this); }
};

struct ContactPoint {
  Vec3 point;
  Vec3 normal;           // from the other side towards the receiver
  float separation = 0;  // negative while the shapes overlap
};

// One contact as the receiving side sees it: `collider` is the other side's collider,
// `otherCollider` the receiver's own, `rigidbody` the other side's body (null if static).
// `relativeVelocity` is the other side's velocity minus the receiver's. An exit carries no
// contact points.
struct Collision3D {
  Collider3D* collider = nullptr;
  Collider3D* otherCollider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vec3 relativeVelocity;
  std::vector<ContactPoint> contacts;

  Object& object() const { return collider->object(); }
  Transform& transform() const { return collider->transform(); }
};

}  // namespace engine
