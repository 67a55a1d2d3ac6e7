#include "splashrun/models.h"

#include "engine/render/animator.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime.h"
#include "splashrun/limb_poser.h"

namespace splashrun::models {

namespace {
engine::Object& solid(engine::Runtime& rt, engine::Object& parent, engine::Vec3 at,
                      std::shared_ptr<const engine::Mesh> mesh, engine::Color color, std::string name) {
  engine::Object& part = rt.createObject(std::move(name), &parent);
  part.transform().localPosition = at;
  auto& renderer = part.add<engine::MeshRenderer>();
  renderer.mesh = std::move(mesh);
  renderer.color = color;
  return part;
}

engine::Object& pivot(engine::Runtime& rt, engine::Object& parent, std::string name, engine::Vec3 at) {
  engine::Object& joint = rt.createObject(std::move(name), &parent);
  joint.transform().localPosition = at;
  return joint;
}

void hat(engine::Runtime& rt, engine::Object& head, const Look& look) {
  switch (look.hatKind) {
    case Hat::None:
      break;
    case Hat::Cap:
      box(rt, head, {0, 0.55f, 0.1f}, {1.5f, 0.35f, 1.5f}, look.hat, "Cap");
      box(rt, head, {0, 0.45f, 0.85f}, {1.3f, 0.12f, 0.7f}, look.hat, "Peak");
      break;
    case Hat::Crown:
      cylinder(rt, head, {0, 0.85f, 0}, 0.6f, 0.5f, look.hat, "Crown");
      break;
    case Hat::Horns:
      box(rt, head, {-0.55f, 0.75f, 0}, {0.25f, 0.7f, 0.25f}, look.hat, "HornL");
      box(rt, head, {0.55f, 0.75f, 0}, {0.25f, 0.7f, 0.25f}, look.hat, "HornR");
      break;
    case Hat::Antenna:
      box(rt, head, {0, 0.95f, 0}, {0.12f, 0.7f, 0.12f}, look.hat, "Antenna");
      ball(rt, head, {0, 1.35f, 0}, 0.35f, look.hat, "AntennaTip");
      break;
    case Hat::Band:
      box(rt, head, {0, 0.25f, 0}, {1.6f, 0.25f, 1.6f}, look.hat, "Band");
      break;
  }
}
}  // namespace

void MeshBatch::add(const engine::Mesh& mesh, engine::Vec3 at, engine::Quat turn) {
  const auto first = static_cast<std::uint32_t>(vertices_.size());
  for (const engine::Vec3& v : mesh.vertices) vertices_.push_back(at + turn * v);
  for (const auto& t : mesh.triangles) triangles_.push_back({t[0] + first, t[1] + first, t[2] + first});
}

MeshBatch& MeshBatch::box(engine::Vec3 at, engine::Vec3 size) {
  add(*engine::Mesh::box(size), at, {});
  return *this;
}

MeshBatch& MeshBatch::ball(engine::Vec3 at, float diameter) {
  add(*engine::Mesh::sphere(diameter / 2, 12, 6), at, {});
  return *this;
}

MeshBatch& MeshBatch::cylinder(engine::Vec3 at, float radius, float height, engine::Quat turn) {
  add(*engine::Mesh::cylinder(radius, height, 10), at, turn);
  return *this;
}

MeshBatch& MeshBatch::capsule(engine::Vec3 at, float radius, float height) {
  add(*engine::Mesh::capsule(radius, height, 8, 2), at, {});
  return *this;
}

std::shared_ptr<const engine::Mesh> MeshBatch::build() const {
  return engine::Mesh::fromTriangles(vertices_, triangles_);
}

engine::Object& solid(engine::Runtime& rt, engine::Object& parent, const MeshBatch& batch,
                      engine::Color color, std::string name) {
  return solid(rt, parent, {}, batch.build(), color, std::move(name));
}

engine::Object& box(engine::Runtime& rt, engine::Object& parent, engine::Vec3 at, engine::Vec3 size,
                    engine::Color color, std::string name) {
  return solid(rt, parent, at, engine::Mesh::box(size), color, std::move(name));
}

engine::Object& ball(engine::Runtime& rt, engine::Object& parent, engine::Vec3 at, float diameter,
                     engine::Color color, std::string name) {
  return solid(rt, parent, at, engine::Mesh::sphere(diameter / 2, 12, 6), color, std::move(name));
}

engine::Object& capsule(engine::Runtime& rt, engine::Object& parent, engine::Vec3 at, float radius,
                        float height, engine::Color color, std::string name) {
  return solid(rt, parent, at, engine::Mesh::capsule(radius, height, 8, 2), color, std::move(name));
}

engine::Object& cylinder(engine::Runtime& rt, engine::Object& parent, engine::Vec3 at, float radius,
                         float height, engine::Color color, std::string name) {
  return solid(rt, parent, at, engine::Mesh::cylinder(radius, height, 10), color, std::move(name));
}

engine::Object& character(engine::Runtime& rt, engine::Object& parent, const Look& look, const char* state) {
  engine::Object& root = rt.createObject(look.name, &parent);
  root.transform().localScale = {look.size, look.size, look.size};
  auto& animator = root.add<engine::Animator>();
  animator.defaultState = state;
  auto& poser = root.add<Limb_Poser>();

  engine::Object& body = pivot(rt, root, "Body", {0, 2.4f, 0});
  box(rt, body, {0, 1.1f, 0}, {1.9f, 2.2f, 1.1f}, look.shirt, "Torso");
  engine::Object& head = ball(rt, body, {0, 2.95f, 0}, 1.5f, look.skin, "Head");
  solid(
      rt, head,
      MeshBatch().box({-0.3f, 0.1f, 0.7f}, {0.2f, 0.25f, 0.1f}).box({0.3f, 0.1f, 0.7f}, {0.2f, 0.25f, 0.1f}),
      engine::Color::black(), "Eyes");
  hat(rt, head, look);

  // Each limb turns about its joint: the joint object draws the limb hanging from it.
  const auto limb = [&](const char* name, engine::Vec3 joint, float radius, float length,
                        engine::Color color) -> engine::Object& {
    return solid(rt, body, joint,
                 MeshBatch().capsule({0, -length / 2 + radius / 2, 0}, radius, length).build(), color, name);
  };
  engine::Object& armL = limb("ArmL", {-1.25f, 2.0f, 0}, 0.3f, 2.0f, look.skin);
  engine::Object& armR = limb("ArmR", {1.25f, 2.0f, 0}, 0.3f, 2.0f, look.skin);
  engine::Object& legL = limb("LegL", {-0.5f, 0, 0}, 0.4f, 2.4f, look.pants);
  engine::Object& legR = limb("LegR", {0.5f, 0, 0}, 0.4f, 2.4f, look.pants);

  poser.body = body;
  poser.leftArm = armL;
  poser.rightArm = armR;
  poser.leftLeg = legL;
  poser.rightLeg = legR;
  return root;
}

}  // namespace splashrun::models
