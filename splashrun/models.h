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

enum class Primitive { Box, Ball, Cylinder, Capsule };

// The mesh of one primitive, made once in a process and shared. `size` is the box's size, the
// ball's (diameter), or the cylinder's and capsule's (radius, height).
std::shared_ptr<const engine::Mesh> primitiveMesh(engine::Runtime& rt, Primitive kind, engine::Vec3 size);

// Several primitives of one colour joined into one mesh, so that a solid of many parts is one
// object to update and draw.
class MeshBatch {
 public:
  MeshBatch& box(engine::Vec3 at, engine::Vec3 size);
  MeshBatch& ball(engine::Vec3 at, float diameter);
  MeshBatch& cylinder(engine::Vec3 at, float radius, float height, engine::Quat turn = {});
  MeshBatch& capsule(engine::Vec3 at, float radius, float height);
  bool empty() const { return parts_.empty(); }
  // The joined mesh. The same parts give the same mesh, made once in a process: every copy of
  // a template and every load of the scene asks for the same few solids again.
  std::shared_ptr<const engine::Mesh> build(engine::Runtime& rt) const;

 private:
  struct Part {
    Primitive kind;
    engine::Vec3 at;
    engine::Vec3 size;  // as primitiveMesh takes it
    engine::Quat turn;
  };
  MeshBatch& add(Part part);
  std::shared_ptr<const engine::Mesh> join(engine::Runtime& rt) const;
  std::vector<Part> parts_;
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
