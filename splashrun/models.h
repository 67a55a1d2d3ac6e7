#pragma once

#include <string>

#include "engine/math.h"

namespace engine {
class Object;
class Runtime;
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
