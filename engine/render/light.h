#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// The sun of a 3D scene: it shines along its object's forward axis. A face turned straight
// at it gets ambient + intensity x colour; a face turned away gets the ambient alone.
// Without one, 3D scenes are lit from above, a little from the front and the left.
class DirectionalLight : public Component {
 public:
  Color color = Color::white();
  float intensity = 0.75f;
  Color ambient = Color::rgb(90, 90, 100);

  std::unique_ptr<Component> clone() const override { return std::make_unique<DirectionalLight>(*this); }
};

}  // namespace engine
