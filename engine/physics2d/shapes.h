#pragma once

// How a collider becomes a Box2D fixture: its place below its body, and the shape it makes
// there. Part of the physics world, not of the engine's interface.

#include <box2d/box2d.h>

#include <string>

#include "engine/physics2d/entries.h"

namespace engine {

class Collider2D;
class Object;

// The pose of `object` in the frame of `ancestor` (the world when null), the ancestor's own
// pose left out.
Pose2D poseBelow(const Object& object, const Object* ancestor);
inline Pose2D scaleOnly(Vec2 scale) {
  return {{}, 0, scale};
}

// Everything the collider's fixture is built from, on `host` at `frame`.
void describeShape(const Collider2D& collider, b2Body* host, const Pose2D& frame, ShapeKey& key);

// The Box2D shape a key makes; `shape` points into this.
struct FixtureShape {
  b2PolygonShape polygon;
  b2CircleShape circle;
  b2Shape* shape = nullptr;
};
// False when the key makes no shape Box2D takes (no area, too many points).
bool makeShape(const ShapeKey& key, FixtureShape& out);
// Why a key makes no shape, for the log line.
std::string unusableShapeReason(const ShapeKey& key);

}  // namespace engine
