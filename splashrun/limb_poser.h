#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace engine {
class Object;
class Animator;
}  // namespace engine

namespace splashrun {

// Moves a character's limbs by the state its Animator plays: "Run" and "Sprint" swing arms and
// legs (faster, leaning forward, when sprinting), "Jump" tucks the legs and lifts the arms,
// "Roll" curls the body into a spin, "Dance" waves the arms and sways, "Shoot" swings the
// throwing arm overhead. Any other state stands still.
class Limb_Poser : public engine::Component {
 public:
  engine::Ref<engine::Object> body;
  engine::Ref<engine::Object> leftArm, rightArm, leftLeg, rightLeg;

  void awake() override;
  void lateUpdate() override;

 private:
  engine::Ref<engine::Animator> animator_;  // the one on this object, found once
};

}  // namespace splashrun
