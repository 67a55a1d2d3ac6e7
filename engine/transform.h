#pragma once

#include "engine/math.h"

namespace engine {

class Object;

// Where an object stands in the world: position, rotation and the scale it is drawn at.
struct WorldPose {
  Vec3 position;
  Quat rotation;
  Vec3 scale{1, 1, 1};
};

// Position, rotation and scale of an object, relative to its parent.
// World values are composed through the parent chain on demand.
struct Transform {
  Vec3 localPosition;
  Quat localRotation;
  Vec3 localScale{1, 1, 1};

  Vec3 position() const;
  void setPosition(Vec3 world);
  Quat rotation() const;
  void setRotation(Quat world);
  Vec3 lossyScale() const;
  // Sets the local scale so that the world scale becomes `world` (exact while no turned parent
  // skews it; a parent scale of 0 on an axis leaves that axis at 0).
  void setLossyScale(Vec3 world);
  // Position, rotation and scale at once, in one walk up the parent chain.
  WorldPose worldPose() const;

  // Euler angles of the world rotation, in degrees.
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
  // The 2D games turn about z only.
  float angleZ() const { return rotation().angleZ(); }
  void setAngleZ(float degrees) { setRotation(Quat::euler(0, 0, degrees)); }

  void translate(Vec3 delta) { setPosition(position() + delta); }
  // Turns about the object's own axes.
  void rotate(Vec3 degrees) { localRotation = localRotation * Quat::euler(degrees); }

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
  Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
  Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }

 private:
  friend class Object;
  const Transform* parent() const;
  Object* owner_ = nullptr;
};

}  // namespace engine
