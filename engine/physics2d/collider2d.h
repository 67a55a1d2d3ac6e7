#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Rigidbody2D;

// A shape of the 2D physics world. A trigger only reports overlaps (onTriggerEnter2D /
// onTriggerExit2D); a solid collider reports contacts (onCollisionEnter2D / Stay2D / Exit2D)
// to the components of both objects. A collider without a body is static.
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

  void* fixture() const { return fixture_; }

 private:
  friend class Physics2D;
  void* fixture_ = nullptr;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
};

// A convex polygon of up to 8 points, around the object's origin.
class PolygonCollider2D : public Collider2D {
 public:
  std::vector<Vec2> points;
};

struct ContactPoint2D {
  Vec2 point;
  Vec2 normal;
};

// One contact as the receiving side sees it: `collider` is the other side's collider,
// `otherCollider` the receiver's own.
struct Collision2D {
  Collider2D* collider = nullptr;
  Collider2D* otherCollider = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  Vec2 relativeVelocity;
  std::vector<ContactPoint2D> contacts;

  Object& object() const { return collider->object(); }
};

}  // namespace engine
