/*
 * Drives one game of the play scene from fixedUpdate: it counts play time while the game runs and
 * lives remain, ends the game once, refreshes the score labels and moves the difficulty stages
 * along. Character and Destroyer change life and score from outside, and the two update methods
 * pick the new values up. The stages start timed routines that adjust the spawner, and their
 * handles must stay current so the routines can be stopped. The best score, the shop selections
 * and waiting extra lives are read from the settings.
 */
#include "lanedash/game_manager_lanedash.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "account/fire_store_manager.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail.h"
#include "engine/run_report.h"
#include "engine/runtime.h"
#include "hub/settings_keys.h"
#include "hub/single_instance.h"
#include "lanedash/fade.h"
#include "lanedash/panels.h"
#include "lanedash/services.h"
#include "lanedash/shop_keys.h"
#include "lanedash/skins.h"
#include "lanedash/sounds.h"
#include "lanedash/spawner.h"
#include "lanedash/tags.h"
#include "platform/device/device.h"
#include "platform/services/advertising.h"

namespace lanedash {

namespace {
// Play time below which a score above kPlausibleScore cannot be real.
constexpr float kPlausibleTime = 100;
// Both limits are strict: 301 points at 99 seconds become 0 in gameOver, while 300 points, or any
// score from 100 seconds on, stand.
constexpr int kPlausibleScore = 300;

// Scene handles may be empty; the check sits here and in setText so that callers need none.
void show(const engine::Ref<engine::Object>& object, bool shown) {
  if (object) object->setActive(shown);
}

void setText(const engine::Ref<engine::Label>& label, std::string text) {
  if (label) label->text = std::move(text);
}
}  // namespace

std::string formatPlayTime(float elapsedTime) {
  const float minutes = std::floor(elapsedTime / 60);
  const float seconds = std::floor(elapsedTime - 60 * minutes);
  return fmt::format("{:.0f}:{:02.0f}", minutes, seconds);
}

// An index outside the colour list returns the fallback. applySkinAndBackground passes the current
// changedColor, so an unknown skin leaves that colour as it was.
engine::Color skinTrailColor(int skinIndex, engine::Color fallback) {
  const std::vector<engine::Color> colors = characterSkinColors();
  return skinIndex >= 0 && skinIndex < static_cast<int>(colors.size()) ? colors[skinIndex] : fallback;
}

GameManager_Lanedash* GameManager_Lanedash::Instance(engine::Runtime& runtime) {
  return hub::instanceOf<GameManager_Lanedash>(runtime);
}

void GameManager_Lanedash::awake() {
  // Claimed in awake because Character and Destroyer look the manager up in their start().
  hub::claimInstance(*this, hub::Duplicate::StayUnregistered, false);
}

void GameManager_Lanedash::start() {
  runtime().setTimeScale(1);
  takeStoredExtraLife();
  setText(highscoreText, std::to_string(runtime().settings().getInt(hub::keys::kLanedashHighscore)));
  applySkinAndBackground();
}

// With one life stored, a game at life 1 goes to 2 and the stored count drops to 0. A count below
// 1 changes nothing.
void GameManager_Lanedash::takeStoredExtraLife() {
  base::Settings& settings = runtime().settings();
  const int stored = settings.getInt(hub::keys::kPlayerExtraLife);
  if (stored < 1) return;
  life += stored;
  if (life >= 2) showExtraLives();
  settings.setInt(hub::keys::kPlayerExtraLife, stored - 1);
}

void GameManager_Lanedash::showExtraLives() {
  // Every life above the first is an extra one: a second watched video shows "2", not "1".
  shownLife_ = life;
  if (heart.size() > 1) show(heart[1], life >= 2);
  // Life 3 shows "2"; the lower bound keeps a lost game at "0" instead of "-1".
  setText(lifeText, std::to_string(std::max(0, life - 1)));
}

void GameManager_Lanedash::update() {
  // Hits lower life directly, so the comparison catches changes made by other classes and rewrites
  // the label only when the value differs.
  if (life != shownLife_) showExtraLives();
}

void GameManager_Lanedash::applySkinAndBackground() {
  base::Settings& settings = runtime().settings();
  const int background = settings.getInt(shopSelectionKey(kGameName, kBackgroundCategory));
  if (mainCamera) {
    switch (background) {
      case 0:
        mainCamera->backgroundColor = {0.5f, 0.5f, 0.5f, 1};
        break;
      case 1:
        mainCamera->backgroundColor = {0.9433962f, 0.9105336f, 0.6808473f, 1};
        break;
      case 2:
        mainCamera->backgroundColor = {0.8662413f, 0.9905660f, 0.6307850f, 1};
        break;
      default:
        break;  // the camera keeps its own colour
    }
  }
  const int skin = settings.getInt(shopSelectionKey(kGameName, kCharacterCategory));
  // Set before the body check, so the colour follows the selection even without a character
  // object.
  changedColor = skinTrailColor(skin, changedColor);
  engine::Object* body = character.get();
  if (!body) return;
  if (skin >= 0 && skin < static_cast<int>(characterSkins.size())) {
    // The picture is the first child of each of the body's first two children; a missing level is
    // skipped.
    for (std::size_t piece = 0; piece < 2; ++piece) {
      engine::Object* picture = body->child(piece) ? body->child(piece)->child(0) : nullptr;
      if (auto* renderer = picture ? picture->get<engine::SpriteRenderer>() : nullptr) {
        renderer->sprite = characterSkins[skin];
        // The skin's colour is in its picture as well as in its trail.
        if (skin < static_cast<int>(characterSkinTints.size())) renderer->color = characterSkinTints[skin];
      }
    }
  }
  auto trails = body->getAllInChildren<engine::Trail>(true);
  for (std::size_t i = 0; i < trails.size() && i < 2; ++i) trails[i]->color = changedColor;
}

void GameManager_Lanedash::fixedUpdate() {
  engine::Runtime& rt = runtime();
  if (startScreen && startScreen->activeSelf()) rt.setTimeScale(0);
  // Losing the last life ends the game even if isPlaying is still true. gameOverDone_ keeps later
  // steps from running the ending again.
  if (isPlaying && life > 0) {
    elapsedTime += static_cast<float>(rt.deltaTime());
  } else if (!gameOverDone_) {
    gameOver();
  }
  // Read after gameOver, so a new best score shows in the same step.
  setText(highscoreText, std::to_string(rt.settings().getInt(hub::keys::kLanedashHighscore)));
  setText(scoreText, std::to_string(score));
  runDifficultyLadder();
  if (Spawner* s = spawner.get()) {
    // The ramps have no end of their own. Steps can pass the limit: 0.8 lowered by 0.2 gives 0.6,
    // which then holds until stage 4 sets 0.7.
    if (s->delay <= 0.7f) stopRoutine(currentCoroutine);
    if (s->speed >= 5) stopRoutine(currentCoroutine2);
  }
}

void GameManager_Lanedash::gameOver() {
  gameOverDone_ = true;
  isPlaying = false;
  // Must come before the comparison with the best score, or a dropped score could be stored as a
  // record.
  if (elapsedTime < kPlausibleTime && score > kPlausibleScore) score = 0;
  engine::Runtime& rt = runtime();
  const bool newBest = rt.settings().getInt(hub::keys::kLanedashHighscore) < score;
  playSound(rt, newBest ? Sound::NewBest : Sound::GameOver);
  if (newBest) {
    // A score equal to the stored best does not get here. The settings are written first, so the
    // record is kept locally with or without the cloud writer.
    rt.settings().setInt(hub::keys::kLanedashHighscore, score);
    if (auto* store = account::FireStoreManager::Instance(rt)) {
      store->CreateLanedashScore();
    } else {
      rt.log().warning("No cloud record writer: the new best score stays on the device");
    }
  }
  if (auto* ads = advertising(rt)) ads->showInterstitial();
  if (gameOverScreen) gameOverScreen->Toggle();
  setText(gameoverScoreText, std::to_string(score));
  setText(elapsedTimeText, formatPlayTime(elapsedTime));
  engine::reportGameOver(rt, score);
}

void GameManager_Lanedash::runDifficultyLadder() {
  Spawner* s = spawner.get();
  if (!s) return;
  // Stages 1 to 3 ramp the spawner's delay down and the blocks' speed up, each step in its own
  // routine; a new stage replaces the running ramps.
  auto ramp = [this](float delayStep, float speedStep) {
    // Stop the old ramps before their handles are overwritten; otherwise they would run on beside
    // the new ones with nothing left to stop them.
    stopRoutine(currentCoroutine);
    stopRoutine(currentCoroutine2);
    currentCoroutine = startRoutine(lowerSpawnerDelay(5, delayStep));
    currentCoroutine2 = startRoutine(speedyBlocks(5, speedStep));
  };
  // One call advances one stage at most. At 70 seconds with stage 0, three calls pass through
  // stages 1, 2 and 3 in turn.
  if (elapsedTime >= 0 && stage <= 0) {
    stage = 1;
    ramp(0.2f, 0.2f);
    s->variation = 0;
  } else if (elapsedTime >= 30 && stage <= 1) {
    stage = 2;
    ramp(0.1f, 0.1f);
    s->variation = 1;
  } else if (elapsedTime >= 60 && stage <= 2) {
    stage = 3;
    ramp(0.1f, 0.2f);
    s->variation = 2;
  } else if (elapsedTime >= 100 && stage <= 3) {
    // From here the values are fixed instead of ramped, starting at the same limits at which
    // fixedUpdate stops the ramps.
    stage = 4;
    stopRoutine(currentCoroutine);
    stopRoutine(currentCoroutine2);
    s->delay = 0.7f;
    s->speed = 5;
    s->variation = 1;
  } else if (elapsedTime >= 150 && stage <= 4) {
    stage = 5;
    s->delay = 0.5f;
    s->speed = 6;
    s->variation = 0;
    // The first change comes 30 seconds later; until then the variation stays 0.
    startRoutine(changeVariation(30));
  }
}

void GameManager_Lanedash::startGame() {
  // While the start screen is active, fixedUpdate sets the scale back to 0, so that screen has to
  // be hidden as well.
  runtime().setTimeScale(1);
}

void GameManager_Lanedash::extraLife() {
  auto* ads = advertising(runtime());
  if (!ads) return;
  // The video may end after this scene is gone; the handle then reads empty.
  ads->showRewarded([self = engine::Ref<GameManager_Lanedash>(this)](const platform::Reward& reward) {
    if (GameManager_Lanedash* manager = self.get()) manager->extraLifeReward(reward);
  });
}

void GameManager_Lanedash::extraLifeReward(const platform::Reward&) {
  // The reward goes through the stored count, so it is added by the same path as a life waiting at
  // the start.
  runtime().settings().setInt(hub::keys::kPlayerExtraLife, 1);
  takeStoredExtraLife();
}

// Character calls this when a hit leaves exactly one life. It clears the field and pauses spawning
// for three seconds.
void GameManager_Lanedash::respawn() {
  engine::Runtime& rt = runtime();
  if (heart.size() > 1) show(heart[1], false);
  setText(lifeText, "0");
  // Marks the counter as current, so update does not write it again.
  shownLife_ = life;
  if (character) character->transform().setRotation(engine::Quat::euler(0, 0, 90));
  for (engine::Object* block : rt.findAllWithTag(tags::kObstacle)) rt.destroy(*block);
  for (engine::Object* bonus : rt.findAllWithTag(tags::kBonus)) rt.destroy(*bonus);
  if (lastLifeText) {
    lastLifeText->color.a = 1;
    startRoutine(TextFade(lastLifeText, 0, 2));
  }
  if (spawner) spawner->stopSpawning();
  startRoutine("startSpawning", startSpawning());
}

engine::Routine GameManager_Lanedash::Vibrate() {
  float t = 0;
  do {
    // Pulses about every 0.05 seconds for roughly 0.7 seconds. Without a device the waits still
    // run.
    if (auto* phone = device(runtime())) phone->vibrate();
    co_await engine::wait(0.05);
    t += 0.05f;
  } while (t < 0.7f);
  co_await engine::wait(0.4);
}

void GameManager_Lanedash::doVibration() {
  startRoutine(Vibrate());
}

engine::Routine GameManager_Lanedash::TextFade(engine::Ref<engine::Label> label, float endValue,
                                               float duration) {
  return fadeLabel(std::move(label), endValue, duration);
}

engine::Routine GameManager_Lanedash::lowerSpawnerDelay(float waitTimeInput, float speedInput) {
  while (true) {
    // The wait comes first, so a new stage makes its first step only after the full interval.
    co_await engine::wait(waitTimeInput);
    if (Spawner* s = spawner.get()) {
      s->delay -= speedInput;
      spawnerDelay = s->delay;
    }
  }
}

engine::Routine GameManager_Lanedash::speedyBlocks(float waitTimeInput, float speedInput) {
  while (true) {
    co_await engine::wait(waitTimeInput);
    if (Spawner* s = spawner.get()) {
      s->speed += speedInput;
      obstacleSpeed = s->speed;
    }
  }
}

engine::Routine GameManager_Lanedash::changeVariation(float waitTimeInput) {
  while (true) {
    co_await engine::wait(waitTimeInput);
    if (Spawner* s = spawner.get()) s->variation = runtime().random().range(0, 3);
  }
}

engine::Routine GameManager_Lanedash::startSpawning() {
  co_await engine::wait(3);
  if (spawner) spawner->startSpawning();
}

}  // namespace lanedash
