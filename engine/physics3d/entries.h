#pragma once

// The physics world's records of its bodies and colliders, shared by the world, the shape
// builder and the two components; not part of the engine's interface.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"

namespace engine {

class Collider3D;
class Rigidbody;
struct ColliderEntry3D;

// What a Bullet collision object stands for, kept in its user index.
enum class ObjectRole { Body = 1, Collider = 2 };

// A pose without scale: where a shape sits in its host.
struct Frame3D {
  Vec3 position;
  Quat rotation;
  bool operator==(const Frame3D&) const = default;
  bool isIdentity() const { return *this == Frame3D{}; }
};

// Everything a collider's Bullet shape is built from (sizes with the object's scale applied):
// a change in any of it rebuilds the shape.
struct ShapeKey3D {
  enum class Kind { None, Box, Sphere, Capsule };
  Kind kind = Kind::None;
  std::array<float, 3> size{};  // box: half extents; sphere: radius; capsule: radius, half length, axis
  bool operator==(const ShapeKey3D&) const = default;
};

struct BodyEntry3D {
  Rigidbody* rigidbody = nullptr;
  std::unique_ptr<btRigidBody> body;
  // Several solid colliders, or one away from the body's origin, make a compound shape.
  std::unique_ptr<btCompoundShape> compound;
  // The solid colliders that make its shape, in the order of the compound's children.
  std::vector<ColliderEntry3D*> solids;
  // The object's pose as last pushed to or read from the body: a different pose means
  // code moved the object.
  Vec3 syncedPosition;
  Quat syncedRotation;
  // Its speed as the step began: contacts report the speed they were met at.
  Vec3 velocityBeforeStep;
  bool kinematic = false;
  bool shapeDirty = true;
  bool massDirty = true;
  float appliedMass = -1;
};

struct ColliderEntry3D {
  Collider3D* collider = nullptr;
  // When it joined the world (1 for the first): the order its pairs' events go out in.
  std::uint64_t joined = 0;
  std::unique_ptr<btCollisionShape> shape;
  ShapeKey3D key;
  // The body it belongs to, if any. A solid collider below a body is part of the body's
  // shape, at `frame` in it; triggers and colliders without a body stand in the world as
  // collision objects of their own.
  BodyEntry3D* body = nullptr;
  bool inBodyShape = false;
  Frame3D frame;
  std::unique_ptr<btCollisionObject> own;
  bool ownOnBody = false;  // the own object is filed as part of a body (a trigger on a body)
};

}  // namespace engine
