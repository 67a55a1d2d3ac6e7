/*
 * Converts points between the world and the reference layout, and picks the camera to draw with.
 * Both conversions pass through the camera's local space and use the same half extents there,
 * which keeps them each other's inverse for a perspective point in front, given its local z as the
 * distance.
 */
#include "engine/render/camera.h"

#include <cmath>

#include "engine/runtime.h"

namespace engine {

Vec2 Camera::worldToScreen(Vec3 world) const {
  const Transform& t = transform();
  Vec3 local = t.rotation().inverse() * (world - t.position());
  float halfHeight, halfWidth;
  if (orthographic) {
    halfHeight = orthographicSize;
  } else {
    // Keeps the divisions below from meeting zero. A point behind the camera still gets a screen
    // position, so callers must test for that themselves.
    float distance = local.z > 1e-4f ? local.z : 1e-4f;
    halfHeight = distance * std::tan(fieldOfView * kDegToRad / 2);
  }
  halfWidth = halfHeight * aspect();
  float nx = local.x / halfWidth, ny = local.y / halfHeight;
  return {(nx + 1) * 0.5f * kReferenceWidth, (1 - ny) * 0.5f * kReferenceHeight};
}

Vec3 Camera::screenToWorld(Vec2 screen, float distance) const {
  float nx = screen.x / kReferenceWidth * 2 - 1;
  float ny = 1 - screen.y / kReferenceHeight * 2;
  float halfHeight = orthographic ? orthographicSize : distance * std::tan(fieldOfView * kDegToRad / 2);
  float halfWidth = halfHeight * aspect();
  Vec3 local{nx * halfWidth, ny * halfHeight, orthographic ? 0.0f : distance};
  const Transform& t = transform();
  Vec3 world = t.position() + t.rotation() * local;
  if (orthographic) world.z = 0;
  return world;
}

Camera* Camera::main(const Runtime& runtime) {
  Camera* best = nullptr;
  for (Camera* camera : runtime.findObjectsOfType<Camera>()) {
    // Strictly greater, so the first one found wins a tie.
    if (camera->enabled() && (!best || camera->depth > best->depth)) best = camera;
  }
  return best;
}

}  // namespace engine
