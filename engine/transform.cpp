/*
 * Composes world poses from local ones by recursion up the owner's parents. Nothing is cached, so
 * a read walks the chain again and reflects the current local values. The setters work backwards:
 * they take the parent's world value out of the requested one and write only the local field.
 */
#include "engine/transform.h"

#include "engine/object.h"

namespace engine {

const Transform* Transform::parent() const {
  Object* parentObject = owner_ ? owner_->parent() : nullptr;
  return parentObject ? &parentObject->transform() : nullptr;
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->transformPoint(localPosition) : localPosition;
}

WorldPose Transform::worldPose() const {
  const Transform* p = parent();
  if (!p) return {localPosition, localRotation, localScale};
  // The same sums as position(), rotation() and lossyScale(), so the answers agree to the bit.
  const WorldPose above = p->worldPose();
  // Scale first, then turn, then move: under an unturned parent at x 10 with scale 2, a local x of
  // 3 lands at 16.
  return {above.position + above.rotation * localPosition.scaled(above.scale), above.rotation * localRotation,
          above.scale.scaled(localScale)};
}

void Transform::setPosition(Vec3 world) {
  const Transform* p = parent();
  localPosition = p ? p->inverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() * localRotation : localRotation;
}

void Transform::setRotation(Quat world) {
  const Transform* p = parent();
  // The parent's turn stands on the left in rotation(), so its inverse must too; quaternion
  // products do not commute.
  localRotation = p ? p->rotation().inverse() * world : world;
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale().scaled(localScale) : localScale;
}

void Transform::setLossyScale(Vec3 world) {
  const Transform* p = parent();
  if (!p) {
    localScale = world;
    return;
  }
  const Vec3 above = p->lossyScale();
  auto safe = [](float v, float s) { return s == 0 ? 0.0f : v / s; };
  localScale = {safe(world.x, above.x), safe(world.y, above.y), safe(world.z, above.z)};
}

Vec3 Transform::transformPoint(Vec3 local) const {
  const WorldPose pose = worldPose();
  return pose.position + pose.rotation * local.scaled(pose.scale);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  const WorldPose pose = worldPose();
  const Vec3 scale = pose.scale;
  // Undoes transformPoint() in reverse order: (16 - 10) / 2 gives back 3.
  Vec3 unrotated = pose.rotation.inverse() * (world - pose.position);
  auto safe = [](float v, float s) { return s == 0 ? 0.0f : v / s; };
  return {safe(unrotated.x, scale.x), safe(unrotated.y, scale.y), safe(unrotated.z, scale.z)};
}

}  // namespace engine
