/*
 * Builds the solids and figures of the scene out of boxes, balls, cylinders and capsules. Single
 * shapes come from primitiveMesh, and a MeshBatch joins several of them into one mesh; both look
 * in the same process-wide map first, under a key made of the numbers that describe the shape. The
 * mesh is then hung on a new child object with its own colour and place, so objects of different
 * colours can share it. A character is put together from these solids around joint objects, which
 * are finally handed to its Limb_Poser.
 */
#include "splashrun/models.h"

#include <map>

#include "engine/render/animator.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime.h"
#include "splashrun/limb_poser.h"

namespace splashrun::models {

namespace {
// The meshes made so far in this process, by what they were made of.
struct BuiltMeshes {
  // Keys are compared float by float, so sizes that differ even slightly get meshes of their own.
  // Colour is not part of the key.
  std::map<std::vector<float>, std::shared_ptr<const engine::Mesh>> meshes;
};

// `at` is relative to the parent, so the part follows whatever moves the parent.
engine::Object& solid(engine::Runtime& rt, engine::Object& parent, engine::Vec3 at,
                      std::shared_ptr<const engine::Mesh> mesh, engine::Color color, std::string name) {
  engine::Object& part = rt.createObject(std::move(name), &parent);
  part.transform().localPosition = at;
  auto& renderer = part.add<engine::MeshRenderer>();
  renderer.mesh = std::move(mesh);
  renderer.color = color;
  return part;
}

// A joint has no renderer: it only gives its children a common origin to move and turn about.
engine::Object& pivot(engine::Runtime& rt, engine::Object& parent, std::string name, engine::Vec3 at) {
  engine::Object& joint = rt.createObject(std::move(name), &parent);
  joint.transform().localPosition = at;
  return joint;
}

// Offsets are from the head's centre, and the head is a ball of radius 0.75. The antenna's stick,
// for example, ends at 0.95 + 0.35 = 1.3, and the tip, reaching down to 1.35 - 0.175 = 1.175,
// overlaps it without a gap.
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

std::shared_ptr<const engine::Mesh> primitiveMesh(engine::Runtime& rt, Primitive kind, engine::Vec3 size) {
  // Four numbers: told apart from the keys of joined meshes, eleven numbers a part.
  std::shared_ptr<const engine::Mesh>& mesh =
      rt.statics<BuiltMeshes>().meshes[{static_cast<float>(kind), size.x, size.y, size.z}];
  // A first request has just created an empty slot in the map; `mesh` refers to that slot, so the
  // assignments below fill the cache itself.
  if (mesh) return mesh;
  switch (kind) {
    case Primitive::Box:
      mesh = engine::Mesh::box(size);
      break;
    case Primitive::Ball:
      // The size holds a diameter and the sphere takes a radius. The unused components still count
      // in the key, so callers pass them as 0 to share one mesh per diameter.
      mesh = engine::Mesh::sphere(size.x / 2, 12, 6);
      break;
    case Primitive::Cylinder:
      mesh = engine::Mesh::cylinder(size.x, size.y, 10);
      break;
    case Primitive::Capsule:
      mesh = engine::Mesh::capsule(size.x, size.y, 8, 2);
      break;
  }
  return mesh;
}

MeshBatch& MeshBatch::add(Part part) {
  parts_.push_back(part);
  return *this;
}

MeshBatch& MeshBatch::box(engine::Vec3 at, engine::Vec3 size) {
  return add({Primitive::Box, at, size, {}});
}

MeshBatch& MeshBatch::ball(engine::Vec3 at, float diameter) {
  return add({Primitive::Ball, at, {diameter, 0, 0}, {}});
}

MeshBatch& MeshBatch::cylinder(engine::Vec3 at, float radius, float height, engine::Quat turn) {
  return add({Primitive::Cylinder, at, {radius, height, 0}, turn});
}

MeshBatch& MeshBatch::capsule(engine::Vec3 at, float radius, float height) {
  return add({Primitive::Capsule, at, {radius, height, 0}, {}});
}

// The key lists the parts in the order they were added, eleven floats each: kind 1, place 3, size
// 3, turn 4. Two parts make 22 floats. The same parts added in another order count as a different
// mesh.
std::shared_ptr<const engine::Mesh> MeshBatch::build(engine::Runtime& rt) const {
  std::vector<float> key;
  key.reserve(parts_.size() * 11);
  for (const Part& p : parts_) {
    key.insert(key.end(), {static_cast<float>(p.kind), p.at.x, p.at.y, p.at.z, p.size.x, p.size.y, p.size.z,
                           p.turn.x, p.turn.y, p.turn.z, p.turn.w});
  }
  std::shared_ptr<const engine::Mesh>& mesh = rt.statics<BuiltMeshes>().meshes[std::move(key)];
  // While this slot is held by reference, join may add primitives to the same map. That works
  // because inserting into a std::map leaves references to its other elements valid; a container
  // that moves its elements would break it.
  if (!mesh) mesh = join(rt);
  return mesh;
}

std::shared_ptr<const engine::Mesh> MeshBatch::join(engine::Runtime& rt) const {
  std::vector<engine::Vec3> vertices;
  std::vector<engine::Mesh::Triangle> triangles;
  for (const Part& p : parts_) {
    const std::shared_ptr<const engine::Mesh> shape = primitiveMesh(rt, p.kind, p.size);
    // Each shape numbers its vertices from 0, so its triangles are shifted by the vertices already
    // joined: after a first part of 24 vertices, triangle {0, 1, 2} of the second becomes {24, 25,
    // 26}.
    const auto first = static_cast<std::uint32_t>(vertices.size());
    // The turn comes before the shift, so a part turns about its own centre and not about the
    // batch's origin.
    for (const engine::Vec3& v : shape->vertices) vertices.push_back(p.at + p.turn * v);
    for (const auto& t : shape->triangles) triangles.push_back({t[0] + first, t[1] + first, t[2] + first});
  }
  return engine::Mesh::fromTriangles(std::move(vertices), std::move(triangles));
}

engine::Object& solid(engine::Runtime& rt, engine::Object& parent, const MeshBatch& batch,
                      engine::Color color, std::string name) {
  // No offset here: the places of the parts are already in the joined vertices.
  return solid(rt, parent, {}, batch.build(rt), color, std::move(name));
}

engine::Object& box(engine::Runtime& rt, engine::Object& parent, engine::Vec3 at, engine::Vec3 size,
                    engine::Color color, std::string name) {
  return solid(rt, parent, at, primitiveMesh(rt, Primitive::Box, size), color, std::move(name));
}

engine::Object& ball(engine::Runtime& rt, engine::Object& parent, engine::Vec3 at, float diameter,
                     engine::Color color, std::string name) {
  return solid(rt, parent, at, primitiveMesh(rt, Primitive::Ball, {diameter, 0, 0}), color, std::move(name));
}

engine::Object& capsule(engine::Runtime& rt, engine::Object& parent, engine::Vec3 at, float radius,
                        float height, engine::Color color, std::string name) {
  return solid(rt, parent, at, primitiveMesh(rt, Primitive::Capsule, {radius, height, 0}), color,
               std::move(name));
}

engine::Object& cylinder(engine::Runtime& rt, engine::Object& parent, engine::Vec3 at, float radius,
                         float height, engine::Color color, std::string name) {
  return solid(rt, parent, at, primitiveMesh(rt, Primitive::Cylinder, {radius, height, 0}), color,
               std::move(name));
}

engine::Object& character(engine::Runtime& rt, engine::Object& parent, const Look& look, const char* state) {
  engine::Object& root = rt.createObject(look.name, &parent);
  // The scale sits on the root, so all measures below are for size 1. The top of the head is then
  // at 2.4 + 2.95 + 0.75 = 6.1.
  root.transform().localScale = {look.size, look.size, look.size};
  auto& animator = root.add<engine::Animator>();
  animator.defaultState = state;
  auto& poser = root.add<Limb_Poser>();

  // Torso, head and limbs all hang from this joint at hip height, so moving it carries the whole
  // figure while the root keeps its place on the ground.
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
    // The capsule's centre is lowered so that its upper end lies about the joint: for a leg, -2.4
    // / 2 + 0.4 / 2 = -1.0. Left and right limbs have equal parts and so share one mesh.
    return solid(rt, body, joint,
                 MeshBatch().capsule({0, -length / 2 + radius / 2, 0}, radius, length).build(rt), color,
                 name);
  };
  // The arm's x is half the torso's width plus the arm's radius, 0.95 + 0.3 = 1.25, so the arm
  // just touches the side.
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
