#pragma once

// The physics world's records of its bodies and colliders, shared by the world and the
// two components; not part of the engine's interface.

#include <box2d/box2d.h>

#include <array>

#include "engine/math.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

// A 2D pose: position, turn in radians, scale.
struct Pose2D {
  Vec2 position;
  float angle = 0;
  Vec2 scale{1, 1};

  bool operator==(const Pose2D&) const = default;
  Vec2 apply(Vec2 local) const;
  // This pose, then `child` inside it.
  Pose2D then(const Pose2D& child) const;
};

struct BodyEntry {
  Rigidbody2D* rigidbody = nullptr;
  b2Body* body = nullptr;
  // The object's pose as last pushed to or read from the body: a different pose means
  // code moved the object.
  Vec2 syncedPosition;
  float syncedAngle = 0;
  float appliedMass = -1;
  bool massDirty = true;
};

// Everything a collider's fixture is built from: a change in any of it rebuilds the fixture.
struct ShapeKey {
  enum class Kind { None, Box, Circle, Polygon };
  Kind kind = Kind::None;
  b2Body* host = nullptr;
  bool trigger = false;
  float friction = 0;
  float bounciness = 0;
  // The collider's frame inside its host body.
  Pose2D frame;
  int count = 0;
  // The offset, then the shape's own numbers: a box's size, a circle's radius, a polygon's points.
  std::array<float, 2 + 2 * b2_maxPolygonVertices> geometry{};
  // A polygon's points as given; more than Box2D takes are refused, not stored.
  int polygonPoints = 0;

  bool operator==(const ShapeKey&) const = default;
};

struct ColliderEntry {
  Collider2D* collider = nullptr;
  b2Fixture* fixture = nullptr;
  // Colliders without a body stand on a static body of their own.
  b2Body* staticHost = nullptr;
  ShapeKey key;
};

}  // namespace engine
