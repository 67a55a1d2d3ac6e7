/*
 * Builds the shared, read-only meshes that renderers draw. Sphere, cylinder and capsule each
 * reduce to a profile of (radius, height) points that lathe turns round the y axis, while box and
 * plane lay out their own vertices and fromTriangles takes the caller's. Winding decides which
 * side is visible: lathe corrects it at the end, box and plane emit it in the right order, and
 * fromTriangles keeps what it is given. The bounds are computed last, because they must cover
 * every vertex.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

void computeBounds(Mesh& mesh) {
  if (mesh.vertices.empty()) return;
  Vec3 low = mesh.vertices.front(), high = low;
  for (Vec3 v : mesh.vertices) {
    low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
    high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
  }
  // The centre is the middle of the axis-aligned box, and the radius then reaches the farthest
  // vertex. A unit cube gets centre 0 and radius 0.866.
  mesh.boundsCentre = (low + high) * 0.5f;
  mesh.boundsRadius = 0;
  for (Vec3 v : mesh.vertices)
    mesh.boundsRadius = std::max(mesh.boundsRadius, distance(v, mesh.boundsCentre));
}

// The primitives are convex round the origin: every face looks away from it.
void faceOutwards(Mesh& mesh) {
  for (auto& t : mesh.triangles) {
    const Vec3 a = mesh.vertices[t[0]], b = mesh.vertices[t[1]], c = mesh.vertices[t[2]];
    // The sum a + b + c points from the origin towards the triangle's middle, so a negative
    // product means the face looks inwards. Swapping two indices turns it round.
    if (dot(cross(b - a, c - a), a + b + c) < 0) std::swap(t[1], t[2]);
  }
}

std::uint32_t index(std::size_t i) {
  return static_cast<std::uint32_t>(i);
}

// Rings of points round the y axis, bottom up; the rings share `segments` points each, with
// one point at each pole when the first or last ring has no radius.
std::shared_ptr<const Mesh> lathe(const std::vector<Vec2>& profile, int segments) {
  auto mesh = std::make_shared<Mesh>();
  segments = std::max(segments, 3);
  std::vector<std::uint32_t> ringStart;
  for (Vec2 p : profile) {
    ringStart.push_back(index(mesh->vertices.size()));
    // The test for a pole is exact, so a profile must hold a true 0 there, not a sine or cosine
    // that only comes close.
    const int count = p.x == 0 ? 1 : segments;
    for (int s = 0; s < count; ++s) {
      const float angle = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      mesh->vertices.push_back({p.x * std::cos(angle), p.y, p.x * std::sin(angle)});
    }
  }
  auto at = [&](std::size_t ring, int s) {
    // The modulo closes the ring: with 16 segments, s = 16 is point 0 again. At a pole, each s
    // gives the same vertex.
    return profile[ring].x == 0 ? ringStart[ring]
                                : ringStart[ring] + index(static_cast<std::size_t>(s % segments));
  };
  for (std::size_t r = 0; r + 1 < profile.size(); ++r) {
    for (int s = 0; s < segments; ++s) {
      const std::uint32_t a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
      // Next to a pole two corners of the quad coincide, and only the triangle that still has an
      // area is kept.
      if (a != b) mesh->triangles.push_back({a, b, c});
      if (c != d) mesh->triangles.push_back({a, c, d});
    }
  }
  // Flat ends where the profile starts or stops away from the axis.
  auto cap = [&](std::size_t ring) {
    if (profile[ring].x == 0) return;
    const std::uint32_t centre = index(mesh->vertices.size());
    mesh->vertices.push_back({0, profile[ring].y, 0});
    for (int s = 0; s < segments; ++s) mesh->triangles.push_back({centre, at(ring, s), at(ring, s + 1)});
  };
  // Both caps are wound the same way round, so one faces inwards until faceOutwards turns it.
  cap(0);
  cap(profile.size() - 1);
  faceOutwards(*mesh);
  computeBounds(*mesh);
  return mesh;
}

// Points of a half circle of `rings` steps, from the side (0) to the pole (rings).
std::vector<Vec2> arc(float radius, float centreY, int rings, bool up) {
  std::vector<Vec2> points;
  for (int i = 0; i <= rings; ++i) {
    const float angle = kPi / 2 * static_cast<float>(i) / static_cast<float>(rings);
    // The cosine of a quarter turn is not exactly 0 in floats, and lathe would build a ring of
    // tiny radius instead of a pole.
    const float x = i == rings ? 0 : radius * std::cos(angle);
    points.push_back({x, centreY + (up ? 1 : -1) * radius * std::sin(angle)});
  }
  return points;
}

}  // namespace

std::shared_ptr<const Mesh> Mesh::box(Vec3 size) {
  auto mesh = std::make_shared<Mesh>();
  const Vec3 h = size * 0.5f;
  // Each face from its outward axis n and two axes u, v along it with cross(u, v) = n.
  const Vec3 faces[6][3] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                            {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                            {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
  for (const auto& face : faces) {
    const std::uint32_t first = index(mesh->vertices.size());
    // Each face has its own four corners, 24 in all. For size {2, 4, 6}, h is {1, 2, 3} and the
    // first corner of the first face is {1, -2, 3}.
    const Vec3 n = face[0].scaled(h), u = face[1].scaled(h), v = face[2].scaled(h);
    mesh->vertices.push_back(n - u - v);
    mesh->vertices.push_back(n + u - v);
    mesh->vertices.push_back(n + u + v);
    mesh->vertices.push_back(n - u + v);
    mesh->triangles.push_back({first, first + 1, first + 2});
    mesh->triangles.push_back({first, first + 2, first + 3});
  }
  computeBounds(*mesh);
  return mesh;
}

std::shared_ptr<const Mesh> Mesh::plane(Vec2 size, int tilesX, int tilesZ) {
  auto mesh = std::make_shared<Mesh>();
  tilesX = std::max(tilesX, 1);
  tilesZ = std::max(tilesZ, 1);
  for (int z = 0; z <= tilesZ; ++z) {
    for (int x = 0; x <= tilesX; ++x) {
      mesh->vertices.push_back({size.x * (static_cast<float>(x) / static_cast<float>(tilesX) - 0.5f), 0,
                                size.y * (static_cast<float>(z) / static_cast<float>(tilesZ) - 0.5f)});
    }
  }
  const auto row = static_cast<std::uint32_t>(tilesX + 1);
  for (int z = 0; z < tilesZ; ++z) {
    for (int x = 0; x < tilesX; ++x) {
      // Vertices lie row by row along x. With tilesX = 2 a row has 3 points, so tile x = 1, z = 1
      // has a = 4, b = 5, c = 8, d = 7.
      const std::uint32_t a = static_cast<std::uint32_t>(z) * row + static_cast<std::uint32_t>(x);
      const std::uint32_t b = a + 1, c = a + row + 1, d = a + row;
      // Seen from above: cross(d - a, c - a) points up.
      mesh->triangles.push_back({a, d, c});
      mesh->triangles.push_back({a, c, b});
    }
  }
  computeBounds(*mesh);
  return mesh;
}

std::shared_ptr<const Mesh> Mesh::sphere(float radius, int segments, int rings) {
  // With fewer than 2 steps the profile would be just the two poles, with no ring between them.
  rings = std::max(rings, 2);
  std::vector<Vec2> profile;
  for (int i = 0; i <= rings; ++i) {
    const float angle = kPi * static_cast<float>(i) / static_cast<float>(rings);
    const bool pole = i == 0 || i == rings;
    profile.push_back({pole ? 0 : radius * std::sin(angle), -radius * std::cos(angle)});
  }
  return lathe(profile, segments);
}

std::shared_ptr<const Mesh> Mesh::cylinder(float radius, float height, int segments) {
  return lathe({{radius, -height / 2}, {radius, height / 2}}, segments);
}

std::shared_ptr<const Mesh> Mesh::capsule(float radius, float height, int segments, int capRings) {
  capRings = std::max(capRings, 1);
  // The height includes both round ends: radius 0.5 and height 2 centre them at y = -0.5 and 0.5.
  // A height below twice the radius gives a full sphere, taller than asked.
  const float straight = std::max(0.0f, height / 2 - radius);
  std::vector<Vec2> bottom = arc(radius, -straight, capRings, false);
  std::vector<Vec2> top = arc(radius, straight, capRings, true);
  // An arc runs from side to pole, so the bottom one is reversed to make the profile climb from
  // pole to pole.
  std::vector<Vec2> profile(bottom.rbegin(), bottom.rend());
  profile.insert(profile.end(), top.begin(), top.end());
  return lathe(profile, segments);
}

std::shared_ptr<const Mesh> Mesh::fromTriangles(std::vector<Vec3> vertices, std::vector<Triangle> triangles) {
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = std::move(vertices);
  const std::size_t count = mesh->vertices.size();
  // The vertices were moved away above, so the count comes from the mesh. Vertices that no
  // triangle uses stay and still widen the bounds.
  std::erase_if(triangles,
                [count](const Triangle& t) { return t[0] >= count || t[1] >= count || t[2] >= count; });
  mesh->triangles = std::move(triangles);
  computeBounds(*mesh);
  return mesh;
}

}  // namespace engine
