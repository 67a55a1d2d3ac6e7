#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/render/animator.h"

namespace skyhoop {

// Beats a wing about its shoulder (the object it is on): after the driving animator enters "Flap"
// the wing swings up and back down, and otherwise it flutters a little about its rest angle.
class WingBeat : public engine::Component {
 public:
  engine::Ref<engine::Animator> driver;
  float restAngle = 20;  // degrees, when gliding; more is lower for a wing that reaches back
  float swing = 55;      // degrees up at the highest point of a flap
  float flapSeconds = 0.28f;

  void lateUpdate() override;

  std::unique_ptr<engine::Component> clone() const override { return std::make_unique<WingBeat>(*this); }
};

}  // namespace skyhoop
