#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {
class Object;
class Runtime;
struct Mesh;
}  // namespace engine

namespace splashrun::models {

// A solid part: a mesh of a primitive in one colour, as a child of `parent`.
engine::Object& box(engine::Runtime& rt, engine::Object& parent, engine::Vec3 at, engine::Vec3 size,
                    engine::Color color, std::string name = "Box");
engine::Object& ball(engine::Runtime& rt, engine::Object& parent, engine::Vec3 at, float diameter,
                     engine::Color color, std::string name = "Ball");
engine::Object& capsule(engine::Runtime& rt, engine::Object& parent, engine::Vec3 at, float radius,
                        float height, engine::Color color, std::string name = "Capsule");
engine::Object& cylinder(engine::Runtime& rt, engine::Object& parent, engine::Vec3 at, float radius,
                         float height, engine::Color color, std::string name = "Cylinder");

// Several primitives of one colour joined into one mesh, so that a solid of many parts is one
// object to update and draw.
class MeshBatch {
 public:
  MeshBatch& box(engine::Vec3 at, engine::Vec3 size);
  MeshBatch& ball(engine::Vec3 at, float diameter);
  MeshBatch& cylinder(engine::Vec3 at, float radius, float height, engine::Quat turn = {});
  MeshBatch& capsule(engine::Vec3 at, float radius, float height);
  bool empty() const { return triangles_.empty(); }
  std::shared_ptr<const engine::Mesh> build() const;

 private:
  void add(const engine::Mesh& mesh, engine::Vec3 at, engine::Quat turn);
  std::vector<engine::Vec3> vertices_;
  std::vector<std::array<std::uint32_t, 3>> triangles_;
};

// The batch as a solid child of `parent` at its origin.
engine::Object& solid(engine::Runtime& rt, engine::Object& parent, const MeshBatch& batch,
                      engine::Color color, std::string name);

// How a character looks.
enum class Hat { None, Cap, Crown, Horns, Antenna, Band };
struct Look {
  std::string name;
  engine::Color skin, shirt, pants, hat;
  Hat hatKind = Hat::None;
  float size = 1;
};

// A character about 6 units tall standing on its object's origin, with an Animator (starting in
// `state`) and the limb poser that makes its states visible.
engine::Object& character(engine::Runtime& rt, engine::Object& parent, const Look& look,
                          const char* state = "Dance");

}  // namespace splashrun::models
