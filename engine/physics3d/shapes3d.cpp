/*
 * Turns colliders into Bullet geometry in two stages: describeShape folds size and world scale
 * into a plain key, and makeShape builds the shape from that key alone. Separate functions place
 * the collider's centre and turn, relative to a body's object or in the world. Sizes are made
 * non-negative, so mirrored scales give ordinary shapes.
 */
#include "engine/physics3d/shapes3d.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"
#include "engine/physics3d/collider3d.h"

namespace engine {

namespace {

// Bullet keeps a margin round its convex shapes; thinner shapes than this are refused.
constexpr float kMinimumExtent = 1e-4f;

Vec3 absolute(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

}  // namespace

ShapeKey3D describeShape(const Collider3D& collider) {
  ShapeKey3D key;
  const Vec3 scale = absolute(collider.transform().lossyScale());
  switch (collider.shape()) {
    case Collider3D::Shape::Box: {
      // Bullet boxes take half extents: size 2 under scale -3 gives 3.
      const Vec3 half = absolute(static_cast<const BoxCollider&>(collider).size).scaled(scale) * 0.5f;
      key.kind = ShapeKey3D::Kind::Box;
      key.size = {half.x, half.y, half.z};
      break;
    }
    case Collider3D::Shape::Sphere:
      key.kind = ShapeKey3D::Kind::Sphere;
      // A sphere cannot stretch along one axis, so the largest scale wins: radius 0.5 under scale
      // (1, 2, 3) gives 1.5.
      key.size = {std::fabs(static_cast<const SphereCollider&>(collider).radius) *
                      std::max({scale.x, scale.y, scale.z}),
                  0, 0};
      break;
    case Collider3D::Shape::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(collider);
      const int axis = static_cast<int>(capsule.direction);
      const float along = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
      const float across = axis == 0   ? std::max(scale.y, scale.z)
                           : axis == 1 ? std::max(scale.x, scale.z)
                                       : std::max(scale.x, scale.y);
      // Unscaled, radius 0.5 and height 2 leave a halfLength of 0.5.
      const float radius = std::fabs(capsule.radius) * across;
      // The straight part between the caps; a height below the diameter makes a sphere.
      const float halfLength = std::max(0.0f, std::fabs(capsule.height) * along / 2 - radius);
      key.kind = ShapeKey3D::Kind::Capsule;
      // The third slot carries the axis index, which makeShape casts back to pick the capsule
      // class.
      key.size = {radius, halfLength, static_cast<float>(axis)};
      break;
    }
  }
  return key;
}

std::unique_ptr<btCollisionShape> makeShape(const ShapeKey3D& key) {
  const auto& s = key.size;
  switch (key.kind) {
    case ShapeKey3D::Kind::Box:
      // One thin side is enough to refuse the box.
      if (std::min({s[0], s[1], s[2]}) < kMinimumExtent) return nullptr;
      return std::make_unique<btBoxShape>(btVector3(s[0], s[1], s[2]));
    case ShapeKey3D::Kind::Sphere:
      if (s[0] < kMinimumExtent) return nullptr;
      return std::make_unique<btSphereShape>(s[0]);
    case ShapeKey3D::Kind::Capsule: {
      if (s[0] < kMinimumExtent) return nullptr;
      // Bullet wants the whole straight part, caps excluded, while the key holds half of it.
      const float length = 2 * s[1];
      switch (static_cast<int>(s[2])) {
        case 0:
          return std::make_unique<btCapsuleShapeX>(s[0], length);
        case 2:
          return std::make_unique<btCapsuleShapeZ>(s[0], length);
        // Bullet's plain capsule stands along Y, which is axis 1.
        default:
          return std::make_unique<btCapsuleShape>(s[0], length);
      }
    }
    case ShapeKey3D::Kind::None:
      break;
  }
  return nullptr;
}

Frame3D frameBelow(const Collider3D& collider, const Object& bodyObject) {
  // The collider's centre, carried up through each local transform to the body's object.
  Vec3 position = collider.center;
  Quat rotation;
  // The walk stops before the body's object, so a collider on that object keeps its own centre and
  // the initial rotation.
  for (const Object* o = &collider.object(); o && o != &bodyObject; o = o->parent()) {
    const Transform& t = o->transform();
    // Scale, then turn, then shift: centre (0.5, 0, 0) in an unrotated child at (1, 0, 0) with
    // scale 2 lands at (2, 0, 0).
    position = t.localPosition + t.localRotation * position.scaled(t.localScale);
    // Each parent's turn goes on the left because it acts after those below it.
    rotation = t.localRotation * rotation;
  }
  // Bullet bodies have no scale: the body object's own scale stretches the offsets.
  return {position.scaled(bodyObject.transform().lossyScale()), rotation};
}

Frame3D worldFrame(const Collider3D& collider) {
  const WorldPose pose = collider.transform().worldPose();
  // The centre is scaled in the collider's own axes before it is turned.
  return {pose.position + pose.rotation * collider.center.scaled(pose.scale), pose.rotation};
}

}  // namespace engine
