/*
 * Runs a round from the ball's side: input and power-up timers in update(), contacts in the two
 * physics callbacks. checkStart() gates each frame, so speed, timers and play time advance only in
 * a started round. A tap reaches flap(), which restarts a stopped world and queues an upward force
 * for the next physics step. A crash clears `started` and sets `dead`; the game-over panel clears
 * `dead` again for a continue, and the next tap sets the ball going.
 */
#include "skyhoop/ball_move.h"

#include <algorithm>

#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "hub/single_instance.h"
#include "platform/device/device.h"
#include "platform/services/advertising.h"
#include "skyhoop/prefab_spawner.h"
#include "skyhoop/services.h"
#include "skyhoop/shop_keys.h"
#include "skyhoop/tags.h"

namespace skyhoop {

namespace {
constexpr float kRunningInterval = 0.1f;
constexpr float kPickupInterval = 0.5f;
constexpr int kSmashPoints = 50;
constexpr int kGemPoints = 20;

// The stored number when it names an entry of a list of `count`, else the first entry: a store
// edited by hand, or a number stored for another kind, must never reach outside the list.
std::size_t storedIndex(base::Settings& settings, const char* key, int firstNumber, std::size_t count) {
  if (!settings.hasKey(key)) return 0;
  const int index = settings.getInt(key) - firstNumber;
  return index >= 0 && static_cast<std::size_t>(index) < count ? static_cast<std::size_t>(index) : 0;
}

void setLook(engine::SpriteRenderer* renderer, const std::vector<engine::Sprite>& looks,
             const std::vector<engine::Color>& colors, std::size_t index, float shade = 1) {
  if (!renderer) return;
  // storedIndex() gives 0 even for an empty list, so the index is checked against each list on its
  // own. An entry that is missing leaves that part of the look untouched.
  if (index < looks.size()) renderer->sprite = looks[index];
  if (index < colors.size()) {
    const engine::Color& c = colors[index];
    renderer->color = {c.r * shade, c.g * shade, c.b * shade, c.a};
  }
}
}  // namespace

BallMove* BallMove::Instance(engine::Runtime& runtime) {
  return hub::instanceOf<BallMove>(runtime);
}

void BallMove::awake() {
  hub::claimInstance(*this, hub::Duplicate::StayUnregistered, false);
  dress();
}

void BallMove::dress() {
  base::Settings& settings = runtime().settings();
  setLook(object().get<engine::SpriteRenderer>(), skins, skinColors,
          storedIndex(settings, keys::kSkin, 0, skins.size()));
  const std::size_t wingLook = storedIndex(settings, keys::kWing, 0, wings.size());
  if (engine::Object* first = wing.get())
    setLook(first->getInChildren<engine::SpriteRenderer>(true), wings, wingColors, wingLook);
  if (engine::Object* second = wing2.get())
    setLook(second->get<engine::SpriteRenderer>(), wings, wingColors, wingLook, farWingShade);
  // Accessories are numbered from 1: a stored 3 selects entry 2, while a stored 0 gives -1 and
  // falls back to entry 0.
  const std::size_t accessory = storedIndex(settings, keys::kAccessory, 1, accesories.size());
  if (accessory < accesories.size()) show(accesories[accessory], true);
}

void BallMove::update() {
  engine::Runtime& rt = runtime();
  // Has to come before the tap handling below: a tap in this same frame may start the world again,
  // and its flap must not add to the old one.
  if (flapPending_ && rt.timeScale() == 0) dropPendingFlap();
  if (checkStart()) {
    const engine::Input& input = rt.input();
    // While paused, a tap on a control (the pause button) is the control's alone: it neither
    // resumes nor flaps.
    const bool paused = rt.timeScale() == 0 && startMenu && startMenu->activeSelf();
    // The tap that makes checkStart() return true is still down here, so it starts the round and
    // flaps at once. In a running round a tap over a control flaps too.
    if (input.pointerDown() && !(paused && input.pointerOverUi())) flap();
    const float dt = static_cast<float>(rt.deltaTime());
    if (gemBonus) {
      gemBonus = runPowerUp(gemBonusTimer, gemBonusTimerUI, dt);
    } else {
      show(gemBonusTimerUI, false);
    }
    if (bonus) {
      bonus = runPowerUp(bonusTimer, bonusTimerUI, dt);
    } else {
      show(shield, false);
      show(bonusTimerUI, false);
    }
    // Each active power-up has already moved the ball in runPowerUp(), so the base run is only for
    // frames with none left. With both on, the two moves add up to 8 + 8 = 16 units a second.
    if (!bonus && !gemBonus) {
      runForward(kBaseSpeed, dt);
      setSpawnInterval(kRunningInterval);
    }
    if (!dead) gameTimer += dt;
  }
  if (engine::Object* holder = scoreText.get()) {
    if (auto* label = holder->getInChildren<engine::Label>(true)) label->text = std::to_string(score);
  }
}

// Before the first tap, and after a crash, the world stands still; a tap that is not on a
// control (and not behind the game-over panel) starts the round. False while it waits.
bool BallMove::checkStart() {
  if (started) return true;
  engine::Runtime& rt = runtime();
  // Set again on each waiting frame, so it also overrides the time scale of 1 that a continue
  // sets. flap() is what lets the world run.
  rt.setTimeScale(0);
  const engine::Input& input = rt.input();
  if (input.pointerDown() && !input.pointerOverUi() && !dead) {
    started = true;
    show(startMenu, false);
  }
  return started;
}

void BallMove::flap() {
  engine::Runtime& rt = runtime();
  // A pause ends with any tap.
  if (rt.timeScale() != 1) {
    rt.setTimeScale(1);
    show(startMenu, false);
  }
  if (auto* body = object().get<engine::Rigidbody2D>()) {
    // Dropping the vertical speed first makes each flap equally strong, whether the ball was
    // falling or rising. With a mass of 1 and a physics step of 0.02 s, a force of 300 then gives
    // 300 * 0.02 = 6 units a second upwards.
    body->setVelocity({body->velocity().x, 0});
    if (!flapPending_) {
      body->addForce({0, force}, engine::ForceMode2D::Force);
      flapPending_ = true;
    }
  }
  if (engine::Object* first = wing.get()) {
    if (auto* animator = first->get<engine::Animator>()) animator->play("Flap");
  }
  play(0, wingSounds[static_cast<std::size_t>((bonus ? 1 : 0) + (gemBonus ? 1 : 0))]);
}

// Builds the opposite from the current `force`, so that value must not change between flap() and
// this call.
void BallMove::dropPendingFlap() {
  // The body sums the forces of a step: the opposite force takes this one back exactly.
  if (auto* body = object().get<engine::Rigidbody2D>())
    body->addForce({0, -force}, engine::ForceMode2D::Force);
  flapPending_ = false;
}

// Takes the timer by reference and leaves it to the caller to store the result as the power-up's
// flag. With 2 of 5 seconds left the gauge stands at 0.4; the clamp keeps it at 0 when the last
// frame overshoots. A missing bar or gauge costs only the display.
bool BallMove::runPowerUp(float& timer, const engine::Ref<engine::Object>& bar, float dt) {
  timer -= dt;
  engine::Object* gauge = bar ? bar->findChild(kTimerGauge) : nullptr;
  if (auto* fill = gauge ? gauge->get<engine::Image>() : nullptr)
    fill->fillAmount = std::clamp(timer / kPowerUpSeconds, 0.0f, 1.0f);
  runForward(kPowerUpSpeed, dt);
  setSpawnInterval(kRunningInterval);
  return timer > 0;
}

// Moves the transform and not the body, so calls within one frame add up and the body's own
// velocity is left alone.
void BallMove::runForward(float speed, float dt) {
  transform().translate(transform().right() * (dt * speed));
}

// update() writes kRunningInterval on each started frame, so the longer interval set by a pickup
// lasts only until the next one.
void BallMove::setSpawnInterval(float seconds) {
  if (engine::Object* holder = prefabSpawner.get()) {
    if (auto* spawner = holder->get<PrefabSpawner>()) spawner->timer = seconds;
  }
}

void BallMove::play(int source, const std::string& clip) {
  if (engine::AudioSource* speaker = sources[static_cast<std::size_t>(source)].get()) {
    speaker->clip = clip;
    speaker->play();
  }
}

void BallMove::show(const engine::Ref<engine::Object>& object, bool shown) {
  if (engine::Object* o = object.get()) o->setActive(shown);
}

// The score must be final before this call, because showing the panel makes it read the score.
// Running power-ups keep their flags and timers, which go on counting after a continue.
void BallMove::crash() {
  started = false;
  dead = true;
  show(adScreen, true);
  if (auto* phone = device(runtime())) phone->hapticFailure();
  if (auto* ads = advertising(runtime())) ads->showBanner();
}

void BallMove::onCollisionEnter2D(const engine::Collision2D& collision) {
  engine::Object& other = collision.object();
  if (other.compareTag(tags::kObstacle)) {
    // An obstacle already smashed can still report a contact; without this check it would score
    // another 50 points or end the round.
    if (other.markedForDestruction()) return;
    if (bonus) {
      play(2, hitSounds[1]);
      score += kSmashPoints;
      runtime().destroy(other);
      if (effect) runtime().instantiate(effect, other.transform().position(), engine::Quat::identity());
    } else {
      play(2, hitSounds[0]);
      // Gone, so that a continue does not meet it again.
      runtime().destroy(other);
      crash();
    }
  } else if (other.compareTag(tags::kGround)) {
    // A shield does not help against the ground, and the ground stays in place; a continue lifts
    // the ball off it instead.
    play(2, hitSounds[0]);
    crash();
  }
}

void BallMove::onTriggerEnter2D(engine::Collider2D& other) {
  engine::Object& pickup = other.object();
  if (pickup.markedForDestruction()) return;
  if (pickup.compareTag(tags::kCoin)) {
    play(1, powerupSounds[0]);
    score += gemBonus ? 3 : 1;
  } else if (pickup.compareTag(tags::kBonus)) {
    play(1, powerupSounds[1]);
    show(shield, true);
    bonus = true;
    show(bonusTimerUI, true);
    // A second pickup refills the timer and does not extend it: with 2 seconds left it goes back
    // to 5, not to 7.
    bonusTimer = kPowerUpSeconds;
    setSpawnInterval(kPickupInterval);
  } else if (pickup.compareTag(tags::kGemBonus)) {
    play(1, powerupSounds[2]);
    gemBonus = true;
    score += kGemPoints;
    show(gemBonusTimerUI, true);
    gemBonusTimer = kPowerUpSeconds;
    setSpawnInterval(kPickupInterval);
  } else {
    // Leaves triggers with other tags in the world, since the destroy below is meant for collected
    // pickups.
    return;
  }
  runtime().destroy(pickup);
}

}  // namespace skyhoop
