#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/render/animator.h"

namespace skyhoop {

// Beats a wing: after the driving animator enters "Flap" the wing swings down and back up, and
// otherwise it flutters a little. The mirrored wing of a pair swings the other way.
class WingBeat : public engine::Component {
 public:
  engine::Ref<engine::Animator> driver;
  float restAngle = 20;  // degrees, when gliding
  float swing = 55;      // degrees down at the lowest point of a flap
  float mirror = 1;      // -1 for the wing on the far side
  float flapSeconds = 0.28f;

  void lateUpdate() override;

  std::unique_ptr<engine::Component> clone() const override { return std::make_unique<WingBeat>(*this); }
};

}  // namespace skyhoop
