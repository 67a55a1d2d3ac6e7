// The run manager's power-ups (jumper, magnet), the bonus stage and the road bend.
#include <fmt/format.h>

#include "engine/physics3d/rigidbody.h"
#include "engine/render/animator.h"
#include "engine/render/curved_world.h"
#include "engine/render/trail.h"
#include "engine/runtime.h"
#include "engine/tween.h"
#include "engine/ui/image.h"
#include "splashrun/audio_manager.h"
#include "splashrun/camera_script.h"
#include "splashrun/level_manager_script.h"
#include "splashrun/player_script.h"
#include "splashrun/services.h"
#include "splashrun/tags.h"
#include "splashrun/timing.h"

namespace splashrun {

namespace {
// Shorter than a frame at 60 frames a second (about 0.017), so a call is due on every such frame.
// The tick measures the elapsed time itself and does not count periods.
constexpr double kMagnetPeriod = 0.01;

void show(const engine::Ref<engine::Object>& object, bool shown) {
  if (object) object->setActive(shown);
}

// Gives null for an index outside the list, so callers can pass a choice that has no matching
// entry and test the result.
engine::Object* at(const std::vector<engine::Ref<engine::Object>>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<std::size_t>(index)].get();
}

void play(engine::Object* object, const char* state) {
  if (!object) return;
  if (auto* animator = object->getInChildren<engine::Animator>(true)) animator->play(state);
}

void removeAllWithTag(engine::Runtime& rt, const char* tag) {
  for (engine::Object* object : rt.findAllWithTag(tag)) rt.destroy(*object);
}
}  // namespace

// Power_Ups_Time_Jumper is the full duration and Power_Up_Time_Jumper the running count. The first
// tick comes without delay and already takes one off: a duration of 10 gives ten ticks, the last
// one 9 seconds after the first.
void Level_Manager_Script::Start_Power_Up_Jumper() {
  Power_Up_Time_Jumper = Power_Ups_Time_Jumper;
  invokeRepeating(
      "Power_Ups_Timer_Jumper", [this] { Power_Ups_Timer_Jumper(); }, 0, 1);
}

void Level_Manager_Script::Power_Ups_Timer_Jumper() {
  Power_Up_Time_Jumper -= 1;
  Player_Script* runner = Player_Script::instance(runtime());
  if (runner) {
    // Reapplied on each tick. With a nominal frame of 1/60 the factor is 50 / 60, so a
    // Power_Up_Jump_Force of 6 gives a Jump_force of 5, which Player_Script::Jump then scales
    // again.
    runner->Jump_force = Power_Up_Jump_Force * 50 * kNominalFrame;
    if (runner->trail) runner->trail->setEnabled(true);
  }
  show(Jump_Boots, true);
  // Has to stay last: the tick has just switched the boots, trail and force on, and the final tick
  // must leave them off.
  if (Power_Up_Time_Jumper < 1) Stop_Power_Up_Timer_Jumper();
}

// The force goes back to Player_Jump, not to a value saved at the start, so Player_Jump must hold
// the runner's ordinary force. The name given to cancelInvoke must match the one in
// Start_Power_Up_Jumper, or the ticks would go on.
void Level_Manager_Script::Stop_Power_Up_Timer_Jumper() {
  if (Player_Script* runner = Player_Script::instance(runtime())) {
    if (runner->trail) runner->trail->setEnabled(false);
    runner->Jump_force = Player_Jump;
  }
  show(Jump_Boots, false);
  Is_Wall_Can_Spawn = true;
  cancelInvoke("Power_Ups_Timer_Jumper");
}

void Level_Manager_Script::Start_Power_Up_Magnet() {
  Power_Up_Time_Magnet = Power_Ups_Time_Magnet;
  // Marks that there is no earlier tick. Without it, a second magnet would count all the time
  // since the last one ended as elapsed, and could be over on its first tick.
  lastMagnetTick_ = -1;
  invokeRepeating(
      "Power_Ups_Timer_Magnet", [this] { Power_Ups_Timer_Magnet(); }, 0, kMagnetPeriod);
}

void Level_Manager_Script::Power_Ups_Timer_Magnet() {
  engine::Runtime& rt = runtime();
  // The calls come at most once a frame: the countdown and the pull follow the game time
  // since the last call, which is one nominal frame at 60 frames a second.
  const double now = rt.time();
  const float elapsed = lastMagnetTick_ < 0 ? kNominalFrame : static_cast<float>(now - lastMagnetTick_);
  lastMagnetTick_ = now;
  Power_Up_Time_Magnet -= elapsed;
  show(Magnet, true);
  if (Player) {
    const engine::Vec3 runner = Player->transform().position();
    for (engine::Object* pickUp : rt.findAllWithTag(tags::kWaterBaloon)) {
      engine::Transform& place = pickUp->transform();
      const engine::Vec3 from = place.position();
      if (engine::distance(from, runner) > kMagnetReach) continue;
      // The target is one unit ahead of the runner at the pick-up's own height. At 60 frames a
      // second the share is 15 / 60, a quarter of the remaining way per call; slower frames give a
      // larger share, so the pull keeps pace with game time.
      place.setPosition(engine::slerp(from, {runner.x, from.y, runner.z + 1}, elapsed * 15));
    }
  }
  if (Power_Up_Time_Magnet < 1) Stop_Power_Up_Timer_Magnet();
}

void Level_Manager_Script::Stop_Power_Up_Timer_Magnet() {
  show(Magnet, false);
  cancelInvoke("Power_Ups_Timer_Magnet");
}

// Only previews the character: the bonus itself needs the video from Watch_Adds. The panels
// switched here are switched back by closeBonusChoice.
void Level_Manager_Script::Bonus_Character_Button(int index) {
  Bonus_Character_Index = index;
  for (int i = 0; i < static_cast<int>(Bonus_Preview_Characters.size()); ++i) {
    show(Bonus_Preview_Characters[static_cast<std::size_t>(i)], i == index);
  }
  show(Play_Panel, false);
  show(Watch_Adds_Button, true);
  show(Main_Character_Preview, false);
}

void Level_Manager_Script::Watch_Adds() {
  // The choice counts only once the video has been watched to the end.
  if (auto* ads = advertising(runtime())) {
    // The index is copied now because another preview may be tapped before the reward arrives. The
    // callback holds a Ref and tests it, since the manager may be gone by then.
    const int chosen = Bonus_Character_Index;
    ads->showRewarded([self = engine::Ref<Level_Manager_Script>(this), chosen](const platform::Reward&) {
      if (!self) return;
      self->Bonus_Character_Index = chosen;
      self->Is_CliCK_Bonus_Button = true;
    });
  }
  // Runs without waiting for the video, and also when there is no advertising service, so the menu
  // comes back in either case.
  closeBonusChoice();
}

void Level_Manager_Script::Cancel_Bonus_Choice() {
  closeBonusChoice();
}

void Level_Manager_Script::closeBonusChoice() {
  show(Play_Panel, true);
  show(Watch_Adds_Button, false);
  show(Main_Character_Preview, true);
  for (const auto& preview : Bonus_Preview_Characters) show(preview, false);
}

// The index is stored before the timer starts, because Bonus looks up the character to show
// through it.
void Level_Manager_Script::Bonus_Character(int index) {
  Bonus_Character_Index = index;
  Start_Bonus_Timer();
  if (engine::Object* button = at(Bonus_Character_Buttons, index)) button->setActive(false);
  spawnTurnEffect(index == 5 ? 4 : 2);
}

void Level_Manager_Script::Start_Bonus_Timer() {
  // Set before the repeat is started: Bonus returns at once while this is false. It also makes
  // Player_Script::Jump refuse jumps during the stage.
  Is_Take_Bigger_Bonus = true;
  invokeRepeating(
      "Bonus", [this] { Bonus(); }, 0, 0.1);
  removeAllWithTag(runtime(), tags::kWalls);
  removeAllWithTag(runtime(), tags::kPowerUps);
}

// Each call does the whole setup again while time is left, and the first call that finds the timer
// below zero undoes it and cancels the repeat.
void Level_Manager_Script::Bonus() {
  if (!Is_Take_Bigger_Bonus) return;
  engine::Runtime& rt = runtime();
  Player_Script* runner = Player_Script::instance(rt);
  AudioManager* music = audio_man.get();
  Camera_Script* camera = Camera_Script::instance(rt);
  engine::Object* bonusCharacter = chosenBonusCharacter();
  engine::Object* ownCharacter = selectedCharacter();
  if (Bonus_Timer_Left >= 0) {
    if (!new_Track_Boss.empty() && music) music->Change_BGM(new_Track_Boss);
    if (runner) runner->Run_Speed = Current_Run_Speed + 20;
    play(bonusCharacter, "Sprint");
    // A call comes every 0.1 seconds but takes off only a nominal frame, so the timer is not in
    // seconds: with a frame of 1/60, a Bonus_Timer_Left of 5 lasts about 300 calls, or 30 seconds.
    Bonus_Timer_Left -= kNominalFrame;
    if (Bonus_Timer_Fill) Bonus_Timer_Fill->fillAmount = Bonus_Timer_Left / Bonus_Timer;
    if (Bonus_Timer_Object) Bonus_Timer_Object->setActive(true);
    if (bonusCharacter) bonusCharacter->setActive(true);
    if (ownCharacter) ownCharacter->setActive(false);
    if (camera) camera->StartCameraShaking();
    return;
  }
  if (!old_Track.empty() && music) music->Change_BGM(old_Track);
  Is_Wall_Can_Spawn = true;
  if (runner) runner->Run_Speed = Current_Run_Speed;
  if (Bonus_Timer_Object) Bonus_Timer_Object->setActive(false);
  if (bonusCharacter) bonusCharacter->setActive(false);
  if (ownCharacter) ownCharacter->setActive(true);
  Is_Take_Bigger_Bonus = false;
  if (Bonus_Timer_Fill) Bonus_Timer_Fill->fillAmount = 1;
  if (camera) camera->StopCameraShaking();
  play(ownCharacter, "Run");
  spawnTurnEffect(4);
  cancelInvoke("Bonus");
}

void Level_Manager_Script::spawnTurnEffect(double lifetime) {
  if (!Boss_Turn_Effect || !Player) return;
  engine::Runtime& rt = runtime();
  engine::Object& effect =
      rt.instantiate(Boss_Turn_Effect, Player->transform().position() + engine::Vec3{0, 0, 2});
  effect.setParent(Player.get(), true);
  rt.destroy(effect, lifetime);
}

// Asks the runner, so the manager and the runner's own animations agree on the character,
// including the fallback to child 0.
engine::Object* Level_Manager_Script::selectedCharacter() const {
  Player_Script* runner = Player_Script::instance(runtime());
  return runner ? runner->selectedCharacter() : nullptr;
}

engine::Object* Level_Manager_Script::chosenBonusCharacter() const {
  return at(Bonus_Characters, Bonus_Character_Index);
}

// The tween moves shadercurve from the controller's present bend to a random target over 7
// seconds. It does not write to the controller: bendController_ and curveDegıstır record which
// controller is meant and that a change is under way. The callbacks test self because the tween
// may outlast the manager.
void Level_Manager_Script::CurvedWorld() {
  engine::Runtime& rt = runtime();
  auto* controller = rt.findObjectOfType<engine::CurvedWorld>();
  if (!controller) return;
  bendController_ = controller;
  curveDegıstır = true;
  shadercurve = controller->bend;
  rt.log().info(fmt::format("({:.2f}, {:.2f})", shadercurve.x, shadercurve.y));
  const engine::Vec2 target{rt.random().range(-0.25f, 0.3f), rt.random().range(-0.4f, 0.4f)};
  engine::Ref<Level_Manager_Script> self(this);
  engine::tweenTo(
      *this, [self] { return self ? self->shadercurve : engine::Vec2{}; },
      [self](engine::Vec2 value) {
        if (self) self->shadercurve = value;
      },
      target, 7, engine::Ease::InOutSine,
      [self] {
        if (!self) return;
        self->curveDegıstır = false;
        self->runtime().log().info("değişti");
      });
  controller->bend = shadercurve;
}

// Clears only the flag; the tween is not cancelled here and goes on changing shadercurve.
void Level_Manager_Script::Stopp() {
  curveDegıstır = false;
}

void Level_Manager_Script::Vibrations() {
  if (auto* phone = device(runtime())) phone->vibrate();
}

}  // namespace splashrun
