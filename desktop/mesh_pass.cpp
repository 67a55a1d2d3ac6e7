#include "desktop/mesh_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "desktop/painter.h"
#include "engine/object.h"
#include "engine/render/camera.h"
#include "engine/render/curved_world.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime.h"

namespace desktop {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

// The light of a scene without a DirectionalLight: from above, a little from the front and the left.
const Vec3 kDefaultLightDirection = Vec3{0.35f, -1, 0.5f} / Vec3{0.35f, -1, 0.5f}.length();

struct Lighting {
  Vec3 towardsLight;  // in view space
  Color direct;       // colour x intensity
  Color ambient;
};

Lighting lightingFor(engine::Runtime& runtime, const PerspectiveView& view) {
  Lighting lighting;
  const auto* light = runtime.findObjectOfType<engine::DirectionalLight>();
  if (light && !light->enabled()) light = nullptr;
  const engine::DirectionalLight defaults;
  const Vec3 direction = light ? light->transform().forward() : kDefaultLightDirection;
  lighting.towardsLight = view.inverseRotation * -direction;
  const engine::DirectionalLight& source = light ? *light : defaults;
  lighting.direct = {source.color.r * source.intensity, source.color.g * source.intensity,
                     source.color.b * source.intensity, 1};
  lighting.ambient = source.ambient;
  return lighting;
}

Color shade(Color surface, const Lighting& lighting, Vec3 normal) {
  const float length = normal.length();
  const float facing = length > 0 ? std::max(0.0f, engine::dot(normal, lighting.towardsLight) / length) : 0;
  auto channel = [&](float s, float ambient, float direct) {
    return engine::clamp01(s * (ambient + direct * facing));
  };
  return {channel(surface.r, lighting.ambient.r, lighting.direct.r),
          channel(surface.g, lighting.ambient.g, lighting.direct.g),
          channel(surface.b, lighting.ambient.b, lighting.direct.b), surface.a};
}

struct Fog {
  bool on = false;
  float start = 0, inverseSpan = 0;
  Color colour;
  // 0 before the fog starts, 1 at the far clip and beyond.
  float amount(float depth) const { return on ? engine::clamp01((depth - start) * inverseSpan) : 0; }
  static int weight(float amount) { return static_cast<int>(amount * 256 + 0.5f); }
};

Fog fogFor(const engine::Camera& camera) {
  Fog fog;
  fog.on = camera.fog && camera.farClip > camera.nearClip;
  const float start = std::clamp(camera.fogStart, 0.0f, 1.0f) * camera.farClip;
  fog.start = start;
  fog.inverseSpan = camera.farClip > start ? 1 / (camera.farClip - start) : 1e9f;
  fog.colour = camera.backgroundColor;
  return fog;
}

SDL_Color toSdl(Color c) {
  auto channel = [](float v) { return static_cast<Uint8>(engine::clamp01(v) * 255 + 0.5f); };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// `surface` moved `fog` / 256 of the way to `fogColour` (the alpha stays).
SDL_Color fogged(SDL_Color surface, SDL_Color fogColour, int fog) {
  if (fog == 0) return surface;
  auto mix = [fog](int a, int b) { return static_cast<Uint8>(a + (((b - a) * fog) >> 8)); };
  return {mix(surface.r, fogColour.r), mix(surface.g, fogColour.g), mix(surface.b, fogColour.b), surface.a};
}

// A corner of a triangle being cut: bent view position and fog.
struct Corner {
  Vec3 at;
  float fog;
};

// What a drawn triangle is cut against, in bent view space: the near plane and the four sides
// of the view widened by a guard band. Cutting at the sides keeps the corners of big triangles
// (a road under the camera) near the screen, so that the software renderer does not walk
// bounding boxes far larger than what shows.
struct ClipPlanes {
  static constexpr int kCount = 5;
  static constexpr float kGuardBand = 1.2f;  // the sides lie this much wider than the view
  float nearClip, sideX, sideY;

  ClipPlanes(const PerspectiveView& view)
      : nearClip(view.nearClip),
        sideX(view.tanHalfWidth * kGuardBand),
        sideY(view.tanHalfHeight * kGuardBand) {}

  // At least 0 inside the plane.
  float inside(int plane, Vec3 v) const {
    switch (plane) {
      case 0:
        return v.z - nearClip;
      case 1:
        return v.x + v.z * sideX;
      case 2:
        return v.z * sideX - v.x;
      case 3:
        return v.y + v.z * sideY;
      default:
        return v.z * sideY - v.y;
    }
  }
  // One bit for each plane the point lies outside of.
  std::uint8_t outcode(Vec3 v) const {
    std::uint8_t code = 0;
    for (int plane = 0; plane < kCount; ++plane) {
      if (inside(plane, v) < 0) code |= static_cast<std::uint8_t>(1u << plane);
    }
    return code;
  }
};

// Where the edge between two corners meets a plane (`inside` values of each end). Worked out
// from the same end whichever way round the edge is walked, so that two triangles sharing the
// edge get the very same point and no crack opens between them.
Corner cutEdge(const Corner& p, float dp, const Corner& q, float dq, float nearClip) {
  const bool flip = std::tie(q.at.x, q.at.y, q.at.z) < std::tie(p.at.x, p.at.y, p.at.z);
  const Corner& from = flip ? q : p;
  const Corner& to = flip ? p : q;
  const float t = (flip ? dq : dp) / ((flip ? dq : dp) - (flip ? dp : dq));
  Corner cut{engine::lerp(from.at, to.at, t), engine::lerp(from.fog, to.fog, t)};
  if (nearClip >= 0) cut.at.z = nearClip;
  return cut;
}

// Cuts a convex polygon against the planes named in `planes`, keeping its turning order.
// Returns the number of corners left in `polygon` (0 when nothing is left).
constexpr int kMaxCorners = 3 + ClipPlanes::kCount;
int clipPolygon(Corner (&polygon)[kMaxCorners], int count, unsigned planes, const ClipPlanes& clip) {
  Corner next[kMaxCorners];
  for (int plane = 0; plane < ClipPlanes::kCount && count > 0; ++plane) {
    if (!(planes & (1u << plane))) continue;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      const Corner& here = polygon[i];
      const Corner& after = polygon[(i + 1) % count];
      const float dHere = clip.inside(plane, here.at), dAfter = clip.inside(plane, after.at);
      if (dHere >= 0) next[kept++] = here;
      if ((dHere >= 0) != (dAfter >= 0)) {
        next[kept++] = cutEdge(here, dHere, after, dAfter, plane == 0 ? clip.nearClip : -1);
      }
    }
    count = kept;
    std::copy(next, next + count, polygon);
  }
  return count;
}

// Positive floats keep their order as unsigned integers of the same bits.
std::uint32_t depthKey(float depth) {
  std::uint32_t bits;
  std::memcpy(&bits, &depth, sizeof bits);
  return ~bits;  // far first
}

float maxAbs(Vec3 v) {
  return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

}  // namespace

PerspectiveView::PerspectiveView(const engine::Camera& camera, Vec2 bend_, const Letterbox& box)
    : position(camera.transform().position()),
      inverseRotation(camera.transform().rotation().inverse()),
      nearClip(std::max(camera.nearClip, 1e-3f)),
      farClip(camera.farClip),
      tanHalfHeight(std::tan(camera.fieldOfView * engine::kDegToRad / 2)),
      tanHalfWidth(tanHalfHeight * camera.aspect()),
      bend(bend_),
      letterbox(box) {}

Vec2 PerspectiveView::toWindow(Vec3 view) const {
  const float nx = view.x / (view.z * tanHalfWidth);
  const float ny = view.y / (view.z * tanHalfHeight);
  return letterbox.toWindow(
      Vec2{(nx + 1) * 0.5f * engine::kReferenceWidth, (1 - ny) * 0.5f * engine::kReferenceHeight});
}

void MeshPass::build(engine::Runtime& runtime, const engine::Camera& camera, const Letterbox& letterbox) {
  unsorted_.clear();
  order_.clear();
  stats_ = {};
  anyTranslucent_ = false;
  const PerspectiveView view(camera, engine::CurvedWorld::current(runtime), letterbox);
  const Lighting lighting = lightingFor(runtime, view);
  const Fog fog = fogFor(camera);
  const SDL_Color fogColour = toSdl(fog.colour);
  const ClipPlanes clip(view);
  const float bendSize = std::max(std::fabs(view.bend.x), std::fabs(view.bend.y));
  // The view's side planes, as unit normals pointing out of it: (cos, -sin) of each half angle.
  const float sideCos = 1 / std::sqrt(1 + view.tanHalfWidth * view.tanHalfWidth);
  const float sideSin = view.tanHalfWidth * sideCos;
  const float upCos = 1 / std::sqrt(1 + view.tanHalfHeight * view.tanHalfHeight);
  const float upSin = view.tanHalfHeight * upCos;

  for (const auto* renderer : runtime.findObjectsOfType<engine::MeshRenderer>()) {
    if (!renderer->enabled() || !renderer->mesh || renderer->color.a <= 0) continue;
    const engine::Mesh& mesh = *renderer->mesh;
    ++stats_.meshes;
    const engine::Transform& t = renderer->transform();
    const Vec3 scale = t.lossyScale();
    const engine::Quat toView = view.inverseRotation * t.rotation();
    const Vec3 origin = view.toView(t.position());

    // Cull by the bounding sphere where the bend draws it; the bend also stretches the sphere.
    const Vec3 centre =
        engine::CurvedWorld::bent(origin + toView * mesh.boundsCentre.scaled(scale), view.bend);
    float radius = mesh.boundsRadius * maxAbs(scale);
    radius += 2 * engine::CurvedWorld::kStrength * bendSize * std::max(0.0f, centre.z + radius) * radius;
    const bool outside = centre.z + radius < view.nearClip || centre.z - radius > view.farClip ||
                         centre.x * sideCos - centre.z * sideSin > radius ||
                         -centre.x * sideCos - centre.z * sideSin > radius ||
                         centre.y * upCos - centre.z * upSin > radius ||
                         -centre.y * upCos - centre.z * upSin > radius;
    if (outside) {
      ++stats_.meshesCulled;
      continue;
    }

    vertices3d_.resize(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
      ViewVertex& v = vertices3d_[i];
      v.view = origin + toView * mesh.vertices[i].scaled(scale);
      v.bent = engine::CurvedWorld::bent(v.view, view.bend);
      v.fog = Fog::weight(fog.amount(v.view.z));
      v.outcode = clip.outcode(v.bent);
      if (v.outcode == 0) v.window = view.toWindow(v.bent);
    }
    // A mirroring scale turns the faces inside out.
    const bool mirrored = scale.x * scale.y * scale.z < 0;
    if (renderer->color.a < 1) anyTranslucent_ = true;

    for (const auto& triangle : mesh.triangles) {
      ++stats_.triangles;
      const ViewVertex& va = vertices3d_[triangle[0]];
      const ViewVertex& vb = vertices3d_[triangle[1]];
      const ViewVertex& vc = vertices3d_[triangle[2]];
      const Vec3 a = va.bent, b = vb.bent, c = vc.bent;
      // Wholly outside one side of the view, or beyond the far clip.
      if (va.outcode & vb.outcode & vc.outcode) continue;
      if (std::min({a.z, b.z, c.z}) > view.farClip) continue;
      const float depth = std::max({a.z, b.z, c.z});
      Vec3 facing = engine::cross(b - a, c - a);
      if (mirrored) facing = -facing;
      // The camera sits at the view's origin: a face it sees looks back towards it.
      if (engine::dot(facing, a) >= 0) {
        ++stats_.backFaces;
        continue;
      }
      Vec3 normal = engine::cross(vb.view - va.view, vc.view - va.view);
      if (mirrored) normal = -normal;
      const SDL_Color lit = toSdl(shade(renderer->color, lighting, normal));
      const std::uint32_t key = depthKey(depth);

      const unsigned crossed = va.outcode | vb.outcode | vc.outcode;
      if (crossed == 0) {
        order_.push_back({key, static_cast<std::uint32_t>(unsorted_.size())});
        for (const ViewVertex* v : {&va, &vb, &vc}) {
          unsorted_.push_back({{v->window.x, v->window.y}, fogged(lit, fogColour, v->fog), {0, 0}});
        }
        continue;
      }
      ++stats_.clipped;
      Corner polygon[kMaxCorners] = {
          {a, fog.amount(va.view.z)}, {b, fog.amount(vb.view.z)}, {c, fog.amount(vc.view.z)}};
      const int count = clipPolygon(polygon, 3, crossed, clip);
      SDL_Vertex corners[kMaxCorners];
      for (int i = 0; i < count; ++i) {
        const Vec2 at = view.toWindow(polygon[i].at);
        corners[i] = {{at.x, at.y}, fogged(lit, fogColour, Fog::weight(polygon[i].fog)), {0, 0}};
      }
      // A fan over the convex remainder.
      for (int i = 1; i + 1 < count; ++i) {
        order_.push_back({key, static_cast<std::uint32_t>(unsorted_.size())});
        unsorted_.insert(unsorted_.end(), {corners[0], corners[i], corners[i + 1]});
      }
    }
  }
  sortFarToNear();
}

void MeshPass::sortFarToNear() {
  // Least significant byte first, each pass stable: equal depths keep the order they were
  // made in, so frames are the same from run to run.
  scratch_.resize(order_.size());
  for (int shift = 0; shift < 32; shift += 8) {
    std::size_t counts[257] = {};
    for (const Keyed& k : order_) ++counts[((k.key >> shift) & 0xff) + 1];
    for (int i = 0; i < 256; ++i) counts[i + 1] += counts[i];
    for (const Keyed& k : order_) scratch_[counts[(k.key >> shift) & 0xff]++] = k;
    order_.swap(scratch_);
  }
  sorted_.resize(unsorted_.size());
  std::size_t out = 0;
  for (const Keyed& k : order_) {
    for (std::uint32_t i = 0; i < 3; ++i) sorted_[out++] = unsorted_[k.first + i];
  }
}

void MeshPass::draw(Painter& painter) const {
  painter.fillTriangles(sorted_, anyTranslucent_);
}

}  // namespace desktop
