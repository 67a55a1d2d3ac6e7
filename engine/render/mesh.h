#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"

namespace engine {

// A solid described by points and triangles, in its object's own space. Each triangle's
// points run so that cross(b - a, c - a) points out of its front face: the face a camera
// sees (back faces are not drawn). Meshes are shared: many objects may draw one.
struct Mesh {
  using Triangle = std::array<std::uint32_t, 3>;

  std::vector<Vec3> vertices;
  std::vector<Triangle> triangles;
  // A sphere round every vertex, for culling.
  Vec3 boundsCentre;
  float boundsRadius = 0;

  // The primitives, centred on the origin, of the usual sizes: a unit cube; a 10 x 10 plane
  // facing up, cut into tiles (so that the world bend curves it smoothly); a sphere of
  // diameter 1; a cylinder and a capsule of diameter 1 and height 2 along y.
  static std::shared_ptr<const Mesh> box(Vec3 size = {1, 1, 1});
  static std::shared_ptr<const Mesh> plane(Vec2 size = {10, 10}, int tilesX = 1, int tilesZ = 1);
  static std::shared_ptr<const Mesh> sphere(float radius = 0.5f, int segments = 16, int rings = 8);
  static std::shared_ptr<const Mesh> cylinder(float radius = 0.5f, float height = 2, int segments = 16);
  static std::shared_ptr<const Mesh> capsule(float radius = 0.5f, float height = 2, int segments = 16,
                                             int capRings = 4);
  // Any mesh; triangles that name a missing vertex are left out.
  static std::shared_ptr<const Mesh> fromTriangles(std::vector<Vec3> vertices,
                                                   std::vector<Triangle> triangles);
};

}  // namespace engine
