// What the runner's contacts do: walls, enemies, cars, pick-ups, power-ups, enemy zones, the
// balloon duel, the knock-away of the bonus stage, the game over and the continue.
#include <string>

#include "engine/physics3d/collider3d.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/render/animator.h"
#include "engine/runtime.h"
#include "engine/ui/label.h"
#include "splashrun/enemy_script.h"
#include "splashrun/level_manager_script.h"
#include "splashrun/player_script.h"
#include "splashrun/services.h"
#include "splashrun/sounds.h"
#include "splashrun/tags.h"
#include "splashrun/timing.h"

namespace splashrun {

namespace {
constexpr double kThrowPeriod = 0.06;
constexpr double kThrownLifetime = 5;
constexpr float kTooHigh = 20;
// Light enough that a knock-away sends an obstacle well over the runner's head.
constexpr float kKnockedMass = 0.5f;
constexpr double kPopUpShown = 1;

void removeAllWithTag(engine::Runtime& rt, const char* tag) {
  for (engine::Object* object : rt.findAllWithTag(tag)) rt.destroy(*object);
}

// Where a duel's balloons fly: the enemy that owns the zone, else the zone itself.
engine::Vec3 aimPoint(engine::Object& zone) {
  // A zone hung under an enemy is only its trigger area, so the parent's position is the better
  // target.
  engine::Object* owner = zone.parent();
  return (owner ? *owner : zone).transform().position();
}
}  // namespace

// Both bounds are included. startDuel raises the index before asking, so the steps apply to the
// raised value: at index 3 a wall needs 8 to 11 balloons and a boss 2 to 3.
NeededBalloons neededBalloons(int levelIndex, bool boss) {
  if (levelIndex <= 2) return boss ? NeededBalloons{1, 1} : NeededBalloons{5, 7};
  if (levelIndex <= 5) return boss ? NeededBalloons{2, 3} : NeededBalloons{8, 11};
  return boss ? NeededBalloons{4, 6} : NeededBalloons{12, 15};
}

// Only walls matter here. In the bonus stage they fly off; otherwise the wall breaks if the
// balloons held cover those still needed, and equal numbers are enough. Each throw of a duel takes
// one from both counts, so holding 10 against 7 becomes 3 against 0 and the outcome does not
// depend on how many throws were made before the contact.
void Player_Script::onCollisionEnter(const engine::Collision3D& collision) {
  engine::Object& hit = collision.object();
  if (!hit.compareTag(tags::kWalls)) return;
  engine::Runtime& rt = runtime();
  Level_Manager_Script* manager = runManager();
  if (!manager) return;
  if (manager->Is_Take_Bigger_Bonus) {
    knockAway(hit);
  } else if (manager->Water_Baloons_Int < manager->Needs_Water_Baloon_Count) {
    // Returning here keeps the pose as it was when time stopped.
    gameOver();
    return;
  } else {
    if (manager->Wall_Breaking_Object) {
      engine::Object& effect = rt.instantiate(manager->Wall_Breaking_Object, hit.transform().position());
      rt.destroy(effect, 1);
    }
    rt.destroy(hit);
    playSound(rt, Sound::Splash);
    Stop_Shoot();
  }
  if (!manager->Is_Start || manager->Is_Click_Shop_Button) {
    playAnimation("Dance");
  } else {
    Turn_Collieder_Normal();
  }
}

// The tests are separate ifs and not a chain, so an object is checked against each kind by tag,
// and the road pieces by name.
void Player_Script::onTriggerEnter(engine::Collider3D& other) {
  engine::Runtime& rt = runtime();
  Level_Manager_Script* manager = runManager();
  if (!manager) return;
  engine::Object& entered = other.object();
  // Something already picked up or cleared may still report a contact before it is gone; without
  // this test a balloon could be counted twice.
  if (entered.markedForDestruction()) return;
  if (entered.compareTag(tags::kJump)) {
    manager->Start_Power_Up_Jumper();
    // Taking one power-up removes all objects tagged as power-ups, so a second cannot be taken
    // right after it.
    removeAllWithTag(rt, tags::kPowerUps);
    playSound(rt, Sound::PowerUp);
  }
  if (entered.compareTag(tags::kMagnet)) {
    manager->Start_Power_Up_Magnet();
    removeAllWithTag(rt, tags::kPowerUps);
    playSound(rt, Sound::PowerUp);
  }
  if (entered.compareTag(tags::kWaterBaloon)) {
    manager->Water_Baloons_Int += 1;
    manager->showBalloonCount();
    rt.destroy(entered);
    playSound(rt, Sound::Pickup);
  }
  if (entered.compareTag(tags::kEnemy) || entered.compareTag(tags::kCars)) {
    if (manager->Is_Take_Bigger_Bonus) {
      knockAway(entered);
    } else {
      gameOver();
    }
  }
  // Entering one road piece moves the other ahead of it, see roadStep.
  if (entered.name() == tags::kRoadFirst || entered.name() == tags::kRoadSecond) roadStep(entered.name());
  if (entered.compareTag(tags::kEnemyWall)) {
    Is_in_Wall = true;
    if (!manager->Is_Take_Bigger_Bonus) startDuel(entered, false);
  }
  if (entered.compareTag(tags::kEnemyBoss)) {
    Is_in_Boss = true;
    if (!manager->Is_Take_Bigger_Bonus) {
      // The boss of this zone throws back; a zone without one starts no throwing.
      if (Enemy_Script* boss = zoneOwner(entered)) boss->Start_Enemy_Shoot();
      startDuel(entered, true);
    }
  }
}

// The caller must have checked that there is a run manager; it is used here untested.
void Player_Script::startDuel(engine::Object& zone, bool boss) {
  Level_Manager_Script* manager = runManager();
  Level_Index += 1;
  const NeededBalloons needed = neededBalloons(Level_Index, boss);
  // The upper end of range is excluded, hence the + 1: for 5 to 7 the call is range(5, 8).
  manager->Needs_Water_Baloon_Count = runtime().random().range(needed.low, needed.high + 1);
  if (Need_Water_Text) Need_Water_Text->text = std::to_string(manager->Needs_Water_Baloon_Count);
  Enemy = zone;
  // The first throw is due at once. The repetition runs until Stop_Shoot cancels it by this name,
  // so the two strings must match.
  invokeRepeating(
      "Shoot_Baloons", [this] { Shoot_Baloons(); }, 0, kThrowPeriod);
}

void Player_Script::Shoot_Baloons() {
  Level_Manager_Script* manager = runManager();
  if (!manager) return;
  // A duel whose target is gone (cleared by a continue, or removed) is over, and so is one
  // whose enemy the runner has passed: a balloon thrown now would fly away behind.
  if (!Enemy || Enemy->markedForDestruction() || aimPoint(*Enemy).z < transform().position().z) {
    Stop_Shoot();
    return;
  }
  if (!manager->Is_Take_Bigger_Bonus) {
    if (manager->Water_Baloons_Int < 1) {
      if (manager->Baloon_Error) manager->Baloon_Error->setActive(true);
    } else {
      invoke(
          "Close", [this] { Close(); }, 3);
      if (manager->Baloon_Error) manager->Baloon_Error->setActive(false);
      if (manager->Needs_Water_Baloon_Count > 0) {
        manager->Needs_Water_Baloon_Count -= 1;
        if (Need_Water_Text) Need_Water_Text->text = std::to_string(manager->Needs_Water_Baloon_Count);
      } else if (Need_Water_Text) {
        Need_Water_Text->text.clear();
      }
      manager->Water_Baloons_Int -= 1;
      manager->showBalloonCount();
      throwBalloon();
    }
  }
  if (transform().position().y > kTooHigh) Stop_Shoot();
}

// Enemy is dereferenced untested below; Shoot_Baloons has checked it just before the call.
void Player_Script::throwBalloon() {
  if (!Water_Baloons || !Water_Shooter) return;
  engine::Runtime& rt = runtime();
  const engine::Vec3 launch = Water_Shooter->transform().position();
  const engine::Vec3 target = aimPoint(*Enemy);
  engine::Object& balloon = rt.instantiate(Water_Baloons, launch);
  if (auto* body = balloon.get<engine::Rigidbody>()) {
    // Thrown from a running hand, it starts with the runner's speed; the push then carries it
    // towards the enemy ahead (not by the launch point's distance from the world's origin,
    // which would make throws ever faster along the road).
    body->setVelocity(transform().forward() * Run_Speed);
    // The x and z parts are the distances to the target, so a farther enemy gets a harder throw.
    // The y part is the launch height itself, not a difference: a hand 5 units up gives an upward
    // part of 5.
    const engine::Vec3 push{target.x - launch.x, launch.y, target.z - launch.z};
    body->addForce(push * (300 * kNominalFrame));
  }
  rt.destroy(balloon, kThrownLifetime);
  if (Level_Manager_Script* manager = runManager()) manager->trackThrown(balloon);
  playSound(rt, Sound::Throw);
}

// Ends a duel and lets walls spawn again. It is also called with no duel running, as by
// ContinueReward, and then only resets the flags and hides the warning.
void Player_Script::Stop_Shoot() {
  Is_in_Wall = false;
  Is_in_Boss = false;
  if (Level_Manager_Script* manager = runManager()) {
    manager->Is_Wall_Can_Spawn = true;
    if (manager->Baloon_Error) manager->Baloon_Error->setActive(false);
  }
  cancelInvoke("Shoot_Baloons");
}

void Player_Script::Close() {
  if (Need_Water_Text) Need_Water_Text->text.clear();
  // Every throw schedules a Close three seconds later; the first one to run drops those still
  // waiting under the name.
  cancelInvoke("Close");
}

void Player_Script::knockAway(engine::Object& hit) {
  engine::Runtime& rt = runtime();
  Level_Manager_Script* manager = runManager();
  engine::Object* popUp = manager ? manager->Bonus_HighScore_Texts.get() : nullptr;
  auto* popUpAnimation = popUp ? popUp->get<engine::Animator>() : nullptr;
  auto* popUpLabel = popUp ? popUp->get<engine::Label>() : nullptr;
  if (popUpAnimation) popUpAnimation->play("Empty");
  if (popUpLabel) popUpLabel->text.clear();
  auto* body = hit.get<engine::Rigidbody>();
  if (!body) {
    body = &hit.add<engine::Rigidbody>();
    body->mass = kKnockedMass;
  } else if (body->isKinematic) {
    // A wall held in place by code is let go.
    body->isKinematic = false;
    body->mass = kKnockedMass;
  }
  // It flies through everything: its solid shapes shove nothing on the way.
  for (auto* shape : hit.getAllInChildren<engine::Collider3D>()) shape->isTrigger = true;
  body->useGravity = true;  // a car driven along by code flies off and falls like the rest
  const float a = static_cast<float>(rt.random().range(-90000, 90000));
  const float b = static_cast<float>(rt.random().range(30000, 70000));
  body->addForce(engine::Vec3{a, b, 250000} * kNominalFrame);
  rt.destroy(hit, 5);
  const int r = rt.random().range(0, 10);
  if (manager && r != 0 && r != 5) {
    const bool small = r <= 4;
    manager->High_Score_Count += small ? 5 : 10;
    if (popUpLabel) popUpLabel->text = small ? "5X" : "10X";
    if (popUpAnimation) popUpAnimation->play("Text_Anim");
    // The pop-up says its points for a moment, then leaves the view clear.
    invoke(
        "Clear_Pop_Up",
        [label = engine::Ref<engine::Label>(popUpLabel)] {
          if (label) label->text.clear();
        },
        kPopUpShown);
    manager->showScore();
  }
  if (manager) manager->Vibrations();
  playSound(rt, Sound::Crash);
}

void Player_Script::gameOver() {
  engine::Runtime& rt = runtime();
  rt.setTimeScale(0);
  // The world stands still at the hit for a beat, so the player sees what ended the run,
  // before the panel covers it.
  if (gameOverPanelAt_ < 0) gameOverPanelAt_ = rt.unscaledTime() + kGameOverBeat;
  playSound(rt, Sound::Crash);
}

void Player_Script::showGameOverPanelWhenDue() {
  if (gameOverPanelAt_ < 0 || runtime().unscaledTime() < gameOverPanelAt_) return;
  gameOverPanelAt_ = -1;
  if (Level_Manager_Script* manager = runManager()) manager->showGameOverPanel();
}

void Player_Script::Continue() {
  auto* ads = advertising(runtime());
  if (!ads) return;
  ads->showRewarded([self = engine::Ref<Player_Script>(this)](const platform::Reward&) {
    if (self) self->ContinueReward();
  });
}

void Player_Script::ContinueReward() {
  if (videoAmount <= 0) return;
  videoAmount -= 1;
  engine::Runtime& rt = runtime();
  rt.setTimeScale(1);
  // The road ahead is cleared, with the balloons still flying at it, so a duel in progress has
  // nothing left to throw at.
  Stop_Shoot();
  for (const char* tag : {tags::kWalls, tags::kCars, tags::kEnemy, tags::kEnemyWall, tags::kDestroyCar,
                          tags::kWaterBaloon, tags::kPlayerBall}) {
    removeAllWithTag(rt, tag);
  }
  Level_Manager_Script* manager = runManager();
  if (!manager) return;
  if (manager->Continue_Panel) manager->Continue_Panel->setActive(false);
  manager->Is_Wall_Can_Spawn = true;
  if (manager->continueButton) manager->continueButton->setActive(false);
  if (manager->multipleScoreButton) manager->multipleScoreButton->setActive(true);
}

}  // namespace splashrun
