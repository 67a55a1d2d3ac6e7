#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Runtime;

// The bend of the drawn world. A point `d` units ahead of the camera is drawn moved sideways
// by bend.x x kStrength x d^2 and up by bend.y x kStrength x d^2 (negative values bend left
// and down), so the road ahead curves away more the farther it is. Only the picture bends:
// physics, positions and the camera's own conversions stay straight. Game code reads and
// writes `bend`; the scene's first active CurvedWorld is the one that counts.
class CurvedWorld : public Component {
 public:
  // With bends of -0.4 to 0.4, a point 100 units ahead moves up to 4 units (under a lane's
  // width) and one 750 units ahead some 225 (well off its straight line).
  static constexpr float kStrength = 0.001f;

  Vec2 bend;

  std::unique_ptr<Component> clone() const override { return std::make_unique<CurvedWorld>(*this); }

  // A point in the camera's view space (x right, y up, z ahead) as the bend draws it.
  static Vec3 bent(Vec3 view, Vec2 bend) {
    if (view.z <= 0) return view;
    const float k = kStrength * view.z * view.z;
    return {view.x + bend.x * k, view.y + bend.y * k, view.z};
  }
  // The bend in force in the runtime's scene: zero without a CurvedWorld.
  static Vec2 current(const Runtime& runtime);
};

}  // namespace engine
