#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Rigidbody2D;
struct ColliderEntry;

// A shape of the 2D physics world. A trigger only reports overlaps (onTriggerEnter2D /
// onTriggerExit2D); a solid collider reports contacts (onCollisionEnter2D / Stay2D / Exit2D).
// Both go to the components of the collider's object and of its body's object, after the
// fixed step that found them. A collider without a body is static. Its shape follows its
// object: moving, turning or scaling the object (or a parent below the body) by code
// reshapes it before the next step.
class Collider2D : public Component {
 public:
  bool isTrigger = false;
  Vec2 offset;
  float friction = 0.4f;
  float bounciness = 0;

  // The body this collider belongs to: on its object or the nearest ancestor; null if static.
  Rigidbody2D* attachedRigidbody() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  enum class Shape { Box, Circle, Polygon };
  virtual Shape shape() const = 0;

  // A copy of the shape and its settings, outside the world until it is enabled.
  std::unique_ptr<Component> clone() const final {
    std::unique_ptr<Collider2D> copy = cloneShape();
    copy->entry_ = nullptr;
    return copy;
  }

 protected:
  virtual std::unique_ptr<Collider2D> cloneShape() const = 0;

 private:
  friend class Physics2D;
  // The world's record of this collider while it takes part.
  ColliderEntry* entry_ = nullptr;
};

class BoxCollider2D final : public Collider2D {
 public:
  Vec2 size{1, 1};
  Shape shape() const override { return Shape::Box; }

 protected:
  std::unique_ptr<Collider2D> cloneShape() const override { return std::make_unique<BoxCollider2D>(*this); }
};

class CircleCollider2D final : public Collider2D {
 public:
  float radius = 0.5f;
  Shape shape() const override { return Shape::Circle; }

 protected:
  std::unique_ptr<Collider2D> cloneShape() const override {
    return std::make_unique<CircleCollider2D>(*this);
  }
};

// A convex polygon of up to 8 points, around the object's origin.
class PolygonCollider2D final : public Collider2D {
 public:
  std::vector<Vec2> points;
  Shape shape() const override { return Shape::Polygon; }

 protected:
  std::unique_ptr<Collider2D> cloneShape() const override {
    return std::make_unique<PolygonCollider2D>(*this);
  }
};

struct ContactPoint2D {
  Vec2 point;
  Vec2 normal;
};

// One contact as the receiving side sees it: `collider` is the other side's collider,
// `otherCollider` the receiver's own, `rigidbody` the other side's body (null if static).
// Contact normals point from the other side towards the receiver; `relativeVelocity` is
// the other side's velocity minus the receiver's. An exit carries no contact points.
struct Collision2D {
  Collider2D* collider = nullptr;
  Collider2D* otherCollider = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  Vec2 relativeVelocity;
  std::vector<ContactPoint2D> contacts;

  Object& object() const { return collider->object(); }
};

}  // namespace engine
