#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// The view of the world. Orthographic for the 2D games (orthographicSize is half the
// visible height in world units), perspective for 3D. Screen points are in the
// reference layout (1080 x 1920, y down).
class Camera : public Component {
 public:
  bool orthographic = true;
  float orthographicSize = 5;
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  // Perspective only: distance fog thickens from fogStart x farClip ahead and turns a face
  // into the background colour at farClip.
  bool fog = true;
  float fogStart = 0.6f;
  Color backgroundColor = Color::rgb(49, 77, 121);
  int depth = 0;

  std::unique_ptr<Component> clone() const override { return std::make_unique<Camera>(*this); }

  float aspect() const { return kReferenceWidth / kReferenceHeight; }
  Vec2 worldToScreen(Vec3 world) const;
  // For orthographic cameras the depth is ignored; for perspective ones it is the
  // distance in front of the camera.
  Vec3 screenToWorld(Vec2 screen, float depth = 0) const;
  // The camera the games draw with: the active one of highest depth.
  static Camera* main(const class Runtime& runtime);
};

}  // namespace engine
