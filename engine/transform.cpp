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
  localRotation = p ? p->rotation().inverse() * world : world;
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale().scaled(localScale) : localScale;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  return position() + rotation() * local.scaled(lossyScale());
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Vec3 scale = lossyScale();
  Vec3 unrotated = rotation().inverse() * (world - position());
  auto safe = [](float v, float s) { return s == 0 ? 0.0f : v / s; };
  return {safe(unrotated.x, scale.x), safe(unrotated.y, scale.y), safe(unrotated.z, scale.z)};
}

}  // namespace engine
