/*
 * Turns a collider into a Box2D shape in two stages: describeShape copies what the shape depends
 * on into a flat key, and makeShape builds from that key alone. Both rely on one layout of the
 * geometry array: offset x and y first, then the box size, the radius or the polygon points.
 * Points are placed through the key's frame, a pose of the kind poseBelow composes from local
 * transforms. A key without a usable shape makes makeShape return false, and unusableShapeReason
 * words the cause.
 */
#include "engine/physics2d/shapes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/object.h"
#include "engine/physics2d/collider2d.h"

namespace engine {

namespace {

// Box2D welds polygon points closer than this and refuses shapes thinner than it.
constexpr float kWeldDistance = 0.5f * b2_linearSlop;

Pose2D localPose(const Object& object) {
  const Transform& t = object.transform();
  return {t.localPosition.xy(), t.localRotation.angleZ() * kDegToRad, {t.localScale.x, t.localScale.y}};
}

// Polygon points as Box2D takes them: welded, between 3 and 8 of them, with an area.
bool usablePolygon(const b2Vec2* points, int count) {
  if (count < 3 || count > b2_maxPolygonVertices) return false;
  float twiceArea = 0;
  for (int i = 0; i < count; ++i) {
    const b2Vec2& a = points[i];
    const b2Vec2& b = points[(i + 1) % count];
    if (b2Distance(a, b) < kWeldDistance) return false;
    // Shoelace sum: the unit square (0,0), (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0 = 2, twice its
    // area. Clockwise points give a negative sum, hence the fabs below.
    twiceArea += a.x * b.y - a.y * b.x;
  }
  return std::fabs(twiceArea) > 2 * kWeldDistance * kWeldDistance;
}

}  // namespace

Vec2 Pose2D::apply(Vec2 local) const {
  const float c = std::cos(angle), s = std::sin(angle);
  // Scale comes first, then rotation, then position: (1,0) at scale 2, a quarter turn and position
  // (1,0) becomes (2,0), (0,2) and finally (1,2).
  const Vec2 scaled{local.x * scale.x, local.y * scale.y};
  return {position.x + c * scaled.x - s * scaled.y, position.y + s * scaled.x + c * scaled.y};
}

Pose2D Pose2D::then(const Pose2D& child) const {
  return {apply(child.position), angle + child.angle, {scale.x * child.scale.x, scale.y * child.scale.y}};
}

Pose2D poseBelow(const Object& object, const Object* ancestor) {
  Pose2D pose;
  // Walks upward, so each parent's local pose is put in front of what has been composed so far.
  for (const Object* o = &object; o && o != ancestor; o = o->parent()) pose = localPose(*o).then(pose);
  return pose;
}

void describeShape(const Collider2D& collider, b2Body* host, const Pose2D& frame, ShapeKey& key) {
  key = ShapeKey{};
  key.host = host;
  key.trigger = collider.isTrigger;
  key.friction = collider.friction;
  key.bounciness = collider.bounciness;
  key.frame = frame;
  auto put = [&key](float value) { key.geometry[key.count++] = value; };
  put(collider.offset.x);
  put(collider.offset.y);
  // By the collider's own word rather than by casts: this runs for every collider every step.
  switch (collider.shape()) {
    case Collider2D::Shape::Box: {
      const auto& box = static_cast<const BoxCollider2D&>(collider);
      key.kind = ShapeKey::Kind::Box;
      put(box.size.x);
      put(box.size.y);
      return;
    }
    case Collider2D::Shape::Circle:
      key.kind = ShapeKey::Kind::Circle;
      put(static_cast<const CircleCollider2D&>(collider).radius);
      return;
    case Collider2D::Shape::Polygon:
      break;
  }
  const auto& polygon = static_cast<const PolygonCollider2D&>(collider);
  key.kind = ShapeKey::Kind::Polygon;
  // The true count is kept even when no points are stored, so makeShape can refuse the key and the
  // log can name the number.
  key.polygonPoints = static_cast<int>(polygon.points.size());
  // More points than Box2D takes make the shape unusable, as too few do; none are stored.
  if (polygon.points.size() > b2_maxPolygonVertices) return;
  for (const Vec2& point : polygon.points) {
    put(point.x);
    put(point.y);
  }
}

std::string unusableShapeReason(const ShapeKey& key) {
  if (key.kind == ShapeKey::Kind::Polygon && key.polygonPoints > b2_maxPolygonVertices) {
    return "a polygon of " + std::to_string(key.polygonPoints) + " points (at most " +
           std::to_string(b2_maxPolygonVertices) + " are taken)";
  }
  return "no area";
}

bool makeShape(const ShapeKey& key, FixtureShape& out) {
  b2PolygonShape& polygon = out.polygon;
  b2CircleShape& circle = out.circle;
  b2Shape*& shape = out.shape;
  const Vec2 offset{key.geometry[0], key.geometry[1]};
  const Pose2D& frame = key.frame;
  switch (key.kind) {
    case ShapeKey::Kind::Box: {
      // SetAsBox takes half extents, and a mirroring scale must not make them negative: size 2 at
      // scale -3 gives 3.
      const float hx = std::fabs(key.geometry[2] * frame.scale.x) / 2;
      const float hy = std::fabs(key.geometry[3] * frame.scale.y) / 2;
      if (hx < kWeldDistance || hy < kWeldDistance) return false;
      const Vec2 center = frame.apply(offset);
      polygon.SetAsBox(hx, hy, {center.x, center.y}, frame.angle);
      shape = &polygon;
      return true;
    }
    case ShapeKey::Kind::Circle: {
      // A circle cannot stretch into an ellipse, so the larger axis scale wins: radius 0.5 at
      // scale (2, -3) gives 1.5.
      const float radius = key.geometry[2] * std::max(std::fabs(frame.scale.x), std::fabs(frame.scale.y));
      if (radius <= 0) return false;
      const Vec2 center = frame.apply(offset);
      circle.m_p = {center.x, center.y};
      circle.m_radius = radius;
      shape = &circle;
      return true;
    }
    case ShapeKey::Kind::Polygon: {
      if (key.polygonPoints > b2_maxPolygonVertices) return false;
      // The first two values are the offset, so a triangle's 8 values give (8 - 2) / 2 = 3 points.
      const int count = (key.count - 2) / 2;
      b2Vec2 points[b2_maxPolygonVertices];
      for (int i = 0; i < count; ++i) {
        const Vec2 p = frame.apply(Vec2{key.geometry[2 + 2 * i], key.geometry[3 + 2 * i]} + offset);
        points[i] = {p.x, p.y};
      }
      // Tested before Set, which asserts on degenerate points.
      if (!usablePolygon(points, count)) return false;
      polygon.Set(points, count);
      shape = &polygon;
      return true;
    }
    case ShapeKey::Kind::None:
      break;
  }
  return false;
}

}  // namespace engine
