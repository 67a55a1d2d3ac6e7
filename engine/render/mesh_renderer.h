#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/render/mesh.h"

namespace engine {

// Draws a mesh at its object's transform in one colour, lit by the scene's directional light,
// through a perspective camera (orthographic cameras draw sprites only).
class MeshRenderer : public Component {
 public:
  std::shared_ptr<const Mesh> mesh;
  Color color = Color::white();

  std::unique_ptr<Component> clone() const override { return std::make_unique<MeshRenderer>(*this); }
};

}  // namespace engine
