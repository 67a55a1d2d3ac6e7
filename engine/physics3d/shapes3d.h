#pragma once

// How a collider becomes a Bullet shape: its size with the object's scale, and its place
// below its body. Part of the physics world, not of the engine's interface.

#include <memory>

#include "engine/physics3d/entries.h"

namespace engine {

class Object;

inline btVector3 toBullet(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 fromBullet(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBullet(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat fromBullet(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform toBullet(Vec3 position, Quat rotation) {
  return btTransform(toBullet(rotation), toBullet(position));
}

// The collider's shape with its object's world scale applied.
ShapeKey3D describeShape(const Collider3D& collider);
// Null when the key makes no shape (no volume).
std::unique_ptr<btCollisionShape> makeShape(const ShapeKey3D& key);

// Where the collider's shape sits in the frame of `bodyObject` (an ancestor of, or the same as,
// the collider's object), worked out from the local transforms in between so that the result
// does not depend on how far from the origin the body is.
Frame3D frameBelow(const Collider3D& collider, const Object& bodyObject);

// The collider's shape centre and turn in the world.
Frame3D worldFrame(const Collider3D& collider);

}  // namespace engine
