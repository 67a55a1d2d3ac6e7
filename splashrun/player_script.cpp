// The runner's movement: forward run and speed-up, lanes, jump, push down, roll, the tutorial
// and the leapfrogging road.
#include "splashrun/player_script.h"

#include "engine/physics3d/collider3d.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/render/animator.h"
#include "engine/runtime.h"
#include "splashrun/cost_manager_script.h"
#include "splashrun/keys.h"
#include "splashrun/latest_instance.h"
#include "splashrun/level_manager_script.h"
#include "splashrun/sounds.h"
#include "splashrun/swipe_manager_script.h"
#include "splashrun/tags.h"
#include "splashrun/timing.h"

namespace splashrun {

namespace {
// Must equal kRoadLength in scene.cpp, the length the pieces are built with: roadStep uses it as
// the distance between two piece centres, so another value would leave a gap or an overlap.
constexpr float kRoadPieceLength = 591.1f;
constexpr float kRollHeight = 2;
// With kRollHeight 2 the capsule's bottom lies at 0.6 - 1 = -0.4, below the runner's origin;
// standing, with height 6 and kStandCentre, it lies at 3 - 3 = 0. feetY allows for this
// difference.
const engine::Vec3 kRollCentre{0, 0.6f, 0};
const engine::Vec3 kStandCentre{0, 3, 0};
}  // namespace

Player_Script* Player_Script::instance(engine::Runtime& runtime) {
  return latestInstance<Player_Script>(runtime);
}

void Player_Script::awake() {
  becomeLatestInstance(*this);
  rb = getComponent<engine::Rigidbody>();
}

// Records the standing height and the feet level before a roll can change the capsule:
// Turn_Collieder_Normal restores the first, heightAboveGround measures from the second.
void Player_Script::start() {
  if (auto* shape = capsule()) First_Collieder_float = shape->height;
  First_Transform_Y = transform().position().y;
  firstFeetY_ = feetY();
  invokeRepeating(
      "Run", [this] { Run(); }, 0, 5);
  videoAmount = 1;
  if (engine::Object* holder = runtime().findWithTag(tags::kNeedWaterText)) {
    Need_Water_Text = holder->get<engine::Label>();
  }
}

float Player_Script::feetY() const {
  const engine::CapsuleCollider* shape = capsule();
  const float bottom = shape ? shape->center.y - shape->height / 2 : 0;
  return transform().position().y + bottom;
}

float Player_Script::heightAboveGround() const {
  return feetY() - firstFeetY_;
}

engine::CapsuleCollider* Player_Script::capsule() const {
  return getComponent<engine::CapsuleCollider>();
}

// CharacterList only gives the number of valid indices; the object itself is the runner's child at
// that index. The characters must therefore be the first children, in the order of the list. An
// index out of range falls back to child 0.
engine::Object* Player_Script::selectedCharacter() const {
  const Cost_Manager_Script* selector = selector_.get(runtime());
  int index = selector ? selector->CharacterIndex : 0;
  const std::size_t count = selector ? selector->CharacterList.size() : 1;
  if (index < 0 || static_cast<std::size_t>(index) >= count) index = 0;
  return object().child(static_cast<std::size_t>(index));
}

void Player_Script::playAnimation(const std::string& state) {
  engine::Object* character = selectedCharacter();
  if (!character) return;
  auto* animator = character->get<engine::Animator>();
  // onCollisionStay asks for a state again as long as contact lasts, so a state already playing is
  // left alone.
  if (animator && animator->currentState() != state) animator->play(state);
}

void Player_Script::fixedUpdate() {
  const Level_Manager_Script* manager = runManager();
  // The force of a jump asked for since the last step is applied in this one.
  jumpPending_ = false;
  if (!manager || !manager->Is_Start || manager->Is_Click_Shop_Button) return;
  transform().translate(transform().forward() * (Run_Speed * static_cast<float>(runtime().deltaTime())));
}

void Player_Script::update() {
  engine::Runtime& rt = runtime();
  showGameOverPanelWhenDue();
  const Level_Manager_Script* manager = runManager();
  const SwipeFlags& swipe = Swipe_Manager_Script::flags(rt);
  if (manager && manager->Is_Start) {
    if (swipe.swipeRight) {
      desiredLane = desiredLane + 1 > 2 ? 2 : desiredLane + 1;
      Is_Swipe_Right = true;
      playSound(rt, Sound::Swipe);
      tutorialCheck(Is_Swipe_Down, Is_Swipe_Up, Is_Swipe_Left);
    }
    if (swipe.swipeLeft) {
      Is_Swipe_Left = true;
      desiredLane = desiredLane - 1 < 0 ? 0 : desiredLane - 1;
      playSound(rt, Sound::Swipe);
      tutorialCheck(Is_Swipe_Down, Is_Swipe_Up, Is_Swipe_Right);
    }
    if (swipe.swipeUp) {
      Jump();
      Is_Swipe_Up = true;
      tutorialCheck(Is_Swipe_Down, Is_Swipe_Left, Is_Swipe_Right);
    }
    if (swipe.swipeDown) {
      Down();
      Is_Swipe_Down = true;
      tutorialCheck(Is_Swipe_Up, Is_Swipe_Left, Is_Swipe_Right);
    }
  }
  engine::Transform& place = transform();
  const engine::Vec3 position = place.position();
  // Keeps y and z and takes x from the lane, which holds only while the runner is unrotated. Going
  // from lane 1 to 2 with laneDistance 5 at 60 frames a second, share is 7 / 60, about 0.117: the
  // first frame moves x from 0 to about 0.58, and later frames cover less and less.
  engine::Vec3 target = place.forward() * position.z + place.up() * position.y;
  if (desiredLane == 2) target += engine::Vec3{laneDistance, 0, 0};
  if (desiredLane == 0) target += engine::Vec3{-laneDistance, 0, 0};
  const float share = engine::clamp01(static_cast<float>(rt.deltaTime()) * 7);
  place.setPosition(engine::lerp(position, target, share));
}

// Each caller sets the flag of its own direction and passes the other three, so the check succeeds
// once all four swipes have been made, in any order. A swipe up counts even when Jump refuses it.
void Player_Script::tutorialCheck(bool a, bool b, bool c) {
  if (!a || !b || !c) return;
  engine::Runtime& rt = runtime();
  Level_Manager_Script* manager = runManager();
  // Once passed, every later swipe passes the check again: the flag is stored once, not with
  // a durable write per swipe.
  if (!manager || manager->Is_Passed_Tutorial) return;
  manager->Is_Passed_Tutorial = true;
  if (manager->Tutorial_Image) manager->Tutorial_Image->setActive(false);
  rt.settings().setInt(keys::kTutorialIndex, 1);
}

void Player_Script::Jump() {
  const Level_Manager_Script* manager = runManager();
  if (manager && manager->Is_Take_Bigger_Bonus) return;
  // The height changes only once a step has applied the force: a second jump before that
  // would add a second force.
  if (jumpPending_ || heightAboveGround() > 0.2f || !rb) return;
  rb->addForce(engine::Vec3{0, 1, 0} * (Jump_force * 10000 * kNominalFrame));
  jumpPending_ = true;
  playSound(runtime(), Sound::Jump);
}

// Height decides: from 0.5 upwards it only pushes the runner down, below that it starts a roll. A
// second call during a roll leaves Timer as it is, so the roll does not get longer.
void Player_Script::Down() {
  if (heightAboveGround() >= 0.5f) {
    if (rb) rb->addForce(engine::Vec3{0, -1, 0} * (150000 * kNominalFrame));
    return;
  }
  Is_Rolling = true;
  playAnimation("Roll");
  playSound(runtime(), Sound::Roll);
  if (auto* shape = capsule()) {
    shape->height = kRollHeight;
    shape->center = kRollCentre;
  }
}

// Called from onCollisionStay, so the 0.4 seconds of a roll run down only while the runner touches
// something; in the air the capsule stays low.
void Player_Script::Turn_Collieder_Normal() {
  if (Is_Rolling) {
    Timer -= static_cast<float>(runtime().deltaTime());
    if (Timer <= 0) {
      if (auto* shape = capsule()) {
        shape->height = First_Collieder_float;
        shape->center = kStandCentre;
      }
      Is_Rolling = false;
      Timer = 0.4f;
    } else if (Swipe_Manager_Script::flags(runtime()).swipeUp) {
      // update handles the same swipe; if both see it before the next physics step, jumpPending_
      // lets only one force through.
      Jump();
      Is_Swipe_Up = true;
      tutorialCheck(Is_Swipe_Down, Is_Swipe_Left, Is_Swipe_Right);
    }
  }
  if (!Is_Rolling) playAnimation(Is_in_Wall && Is_in_Boss ? "Shoot" : "Run");
}

void Player_Script::onCollisionStay(const engine::Collision3D&) {
  const Level_Manager_Script* manager = runManager();
  if (manager && manager->Is_Start && !manager->Is_Click_Shop_Button) {
    Turn_Collieder_Normal();
  } else {
    playAnimation("Dance");
  }
}

void Player_Script::onCollisionExit(const engine::Collision3D&) {
  playAnimation("Jump");
}

// The limits are tested before adding, so the values end slightly above them: a Run_Speed of 205
// becomes 212 and then stays, and a car_Speed of 250 still becomes 260.
void Player_Script::Run() {
  Level_Manager_Script* manager = runManager();
  if (!manager || !manager->Is_Start) return;
  if (Run_Speed <= 210) {
    Run_Speed += 7;
    manager->Current_Run_Speed = Run_Speed;
  }
  if (manager->Spawn_Time > 0.025f) manager->Spawn_Time -= 0.25f;
  if (manager->car_Speed <= 250) manager->car_Speed += 10;
}

// The new place is relative to the entered piece, so a repeated call changes nothing. At the start
// the centres are at 255.55 and 846.65; entering the second piece moves the first to 846.65 +
// 591.1 = 1437.75.
void Player_Script::roadStep(const std::string& name) {
  engine::Runtime& rt = runtime();
  const bool first = name == tags::kRoadFirst;
  engine::Object* entered = rt.find(first ? tags::kRoadFirst : tags::kRoadSecond);
  engine::Object* behind = rt.find(first ? tags::kRoadSecond : tags::kRoadFirst);
  if (!entered || !behind) return;
  behind->transform().setPosition(entered->transform().position() + engine::Vec3{0, 0, kRoadPieceLength});
}

}  // namespace splashrun
