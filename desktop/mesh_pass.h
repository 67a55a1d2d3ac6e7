#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "desktop/letterbox.h"
#include "engine/math.h"

namespace engine {
class Camera;
class Runtime;
}  // namespace engine

namespace desktop {

class Painter;

// How a perspective camera sees: world points to its view space (x right, y up, z ahead),
// the world bend, and view points to window pixels through the letterbox.
struct PerspectiveView {
  engine::Vec3 position;
  engine::Quat inverseRotation;
  float nearClip = 0.3f, farClip = 1000;
  float tanHalfHeight = 0.577f, tanHalfWidth = 0.325f;  // of the vertical and horizontal half angles
  engine::Vec2 bend;
  Letterbox letterbox;

  PerspectiveView(const engine::Camera& camera, engine::Vec2 bend, const Letterbox& letterbox);

  engine::Vec3 toView(engine::Vec3 world) const { return inverseRotation * (world - position); }
  // Window pixels of a view point in front of the camera (z > 0); the bend is not applied here.
  engine::Vec2 toWindow(engine::Vec3 view) const;
};

// The 3D half of the world pass: every MeshRenderer seen through a perspective camera, as
// flat-shaded, fogged triangles in window pixels, sorted far to near (there is no depth
// buffer: nearer triangles are drawn over farther ones). Per frame, for each mesh:
//   object to view space; the world bend; cull by bounding sphere against the view (after the
//   bend); per triangle: back faces dropped, the light of one directional light plus ambient
//   (from the unbent shape), fog towards the background colour by distance, clipped against
//   the near plane, projected.
class MeshPass {
 public:
  struct Stats {
    std::size_t meshes = 0, meshesCulled = 0;
    std::size_t triangles = 0, backFaces = 0, clipped = 0;
  };

  // Builds the frame's triangles (without drawing them).
  void build(engine::Runtime& runtime, const engine::Camera& camera, const Letterbox& letterbox);
  // Draws what build() made, in batches.
  void draw(Painter& painter) const;

  // Three vertices a triangle, far to near.
  const std::vector<SDL_Vertex>& vertices() const { return sorted_; }
  const Stats& stats() const { return stats_; }

 private:
  // A triangle to sort: its depth as an ordered integer (far first) and its first vertex.
  struct Keyed {
    std::uint32_t key;
    std::uint32_t first;
  };
  // A mesh vertex in this frame: unbent and bent view positions, fog, window position.
  struct ViewVertex {
    engine::Vec3 view, bent;
    int fog = 0;               // 0 to 256
    std::uint8_t outcode = 0;  // the clip planes it lies outside of
    engine::Vec2 window;
  };

  void sortFarToNear();

  std::vector<SDL_Vertex> unsorted_;
  std::vector<Keyed> order_, scratch_;
  std::vector<SDL_Vertex> sorted_;
  std::vector<ViewVertex> vertices3d_;
  bool anyTranslucent_ = false;
  Stats stats_;
};

}  // namespace desktop
