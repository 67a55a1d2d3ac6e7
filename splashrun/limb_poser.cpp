/*
 * Turns an Animator's current state name and the time spent in it into limb angles, with no
 * animation clips involved. Each late update builds a fresh pose from those two values and
 * overwrites the local rotations, so nothing carries over between frames. The animator is looked
 * up in awake, and without one the limbs stay untouched.
 */
#include "splashrun/limb_poser.h"

#include <cmath>

#include "engine/object.h"
#include "engine/render/animator.h"

namespace splashrun {

namespace {
struct Pose {
  float leftArm = 0, rightArm = 0, leftLeg = 0, rightLeg = 0;  // swing about x, degrees
  float armSpread = 0;                                         // about z, degrees
  float lean = 0;                                              // body about x
  float sway = 0;                                              // body about z
  float spin = 0;                                              // body roll about x
  float squash = 1;                                            // body height share
  float yaw = 0;                                               // body about y
};

Pose poseFor(const std::string& state, float t) {
  Pose p;
  const float tau = 6.2831853f;
  if (state == "Run" || state == "Sprint") {
    const bool sprint = state == "Sprint";
    // Running makes 2.2 full swings a second. At a sine of 1 the left leg is at 45 and the right
    // at -45, with the arms opposed at -36 and 36.
    const float swing = std::sin(t * tau * (sprint ? 3.2f : 2.2f)) * (sprint ? 60.0f : 45.0f);
    p.leftLeg = swing;
    p.rightLeg = -swing;
    p.leftArm = -swing * 0.8f;
    p.rightArm = swing * 0.8f;
    p.lean = sprint ? 18 : 8;
  } else if (state == "Jump") {
    p.leftLeg = p.rightLeg = -50;
    p.leftArm = p.rightArm = -150;
    p.armSpread = 20;
  } else if (state == "Roll") {
    p.leftLeg = p.rightLeg = -100;
    p.leftArm = p.rightArm = -60;
    // 900 degrees a second is two and a half turns, so at 0.5 s the 450 degrees wrap to 90.
    p.spin = std::fmod(t * 900.0f, 360.0f);
    p.squash = 0.55f;
  } else if (state == "Dance") {
    const float beat = std::sin(t * tau * 1.5f);
    p.leftArm = -140 + beat * 30;
    p.rightArm = -140 - beat * 30;
    p.armSpread = 25 + beat * 15;
    p.sway = beat * 12;
    // The legs lift in turn, each on its own half of the beat.
    p.leftLeg = beat > 0 ? beat * 25 : 0;
    p.rightLeg = beat < 0 ? -beat * 25 : 0;
    p.yaw = 180;  // a dancer faces the camera behind the runner
  } else if (state == "Shoot") {
    const float throwSwing = std::fmod(t * 4.0f, 1.0f);
    // A sawtooth: four times a second the arm goes from -170 towards -30, then snaps back.
    p.rightArm = -170 + throwSwing * 140;
    p.leftArm = -40;
    const float stride = std::sin(t * tau * 2.2f) * 35.0f;
    p.leftLeg = stride;
    p.rightLeg = -stride;
    p.lean = 6;
  }
  return p;
}

void turn(const engine::Ref<engine::Object>& limb, float aboutX, float aboutZ) {
  if (limb) limb->transform().localRotation = engine::Quat::euler(aboutX, 0, aboutZ);
}
}  // namespace

void Limb_Poser::awake() {
  animator_ = getComponent<engine::Animator>();
}

void Limb_Poser::lateUpdate() {
  const engine::Animator* animator = animator_.get();
  if (!animator) return;
  const Pose p = poseFor(animator->currentState(), static_cast<float>(animator->stateTime()));
  // The spread is mirrored, so one positive value opens both arms.
  turn(leftArm, p.leftArm, -p.armSpread);
  turn(rightArm, p.rightArm, p.armSpread);
  turn(leftLeg, p.leftLeg, 0);
  turn(rightLeg, p.rightLeg, 0);
  if (body) {
    engine::Transform& place = body->transform();
    place.localRotation = engine::Quat::euler(p.lean + p.spin, p.yaw, p.sway);
    // Written in each state, so leaving "Roll" restores the full height.
    place.localScale = {1, p.squash, 1};
  }
}

}  // namespace splashrun
