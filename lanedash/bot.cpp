#include "lanedash/bot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "engine/physics2d/collider2d.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "lanedash/bonus.h"
#include "lanedash/character_movement.h"
#include "lanedash/game_manager_lanedash.h"
#include "lanedash/obstacle.h"

namespace lanedash {

namespace {
using engine::Vec2;

constexpr float kSampleStep = 0.05f;
// Clearance beyond which a plan counts as safe; past it only bonuses matter.
constexpr float kSafeClearance = 0.35f;

// A block's area as the bot sees it: a turned box or a disc, falling straight down.
struct Hazard {
  Vec2 centre;
  Vec2 axisX, axisY;  // unit axes of a box
  Vec2 half;          // half extents of a box; half.x is the radius of a disc
  bool disc = false;
  float speed = 0;
};

float lengthOf(Vec2 v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}

float distanceTo(const Hazard& h, Vec2 point) {
  Vec2 d = point - h.centre;
  if (h.disc) return lengthOf(d) - h.half.x;
  float lx = d.x * h.axisX.x + d.y * h.axisX.y;
  float ly = d.x * h.axisY.x + d.y * h.axisY.y;
  float ox = std::max(std::abs(lx) - h.half.x, 0.0f);
  float oy = std::max(std::abs(ly) - h.half.y, 0.0f);
  float outside = std::sqrt(ox * ox + oy * oy);
  float inside = std::min(std::max(std::abs(lx) - h.half.x, std::abs(ly) - h.half.y), 0.0f);
  return outside + inside;
}

Vec2 rotated(Vec2 v, float degrees) {
  float r = degrees * engine::kDegToRad;
  float c = std::cos(r), s = std::sin(r);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

void collectHazards(engine::Runtime& rt, Vec2 centre, float reach, float horizon, std::vector<Hazard>& out) {
  for (Obstacle* block : rt.findObjectsOfType<Obstacle>()) {
    engine::Object* shape = block->object().child(0);
    if (!shape) continue;
    const float fall = block->speed * horizon;
    const float y = block->transform().position().y;
    if (y < centre.y - reach - 1.5f || y > centre.y + reach + 1.5f + fall) continue;
    const engine::Transform& frame = shape->transform();
    const float angle = frame.angleZ();
    for (const auto& component : shape->components()) {
      Hazard h;
      h.speed = block->speed;
      if (auto* box = dynamic_cast<engine::BoxCollider2D*>(component.get())) {
        h.centre = frame.transformPoint({box->offset.x, box->offset.y, 0}).xy();
        h.axisX = rotated({1, 0}, angle);
        h.axisY = rotated({0, 1}, angle);
        h.half = box->size * 0.5f;
      } else if (auto* circle = dynamic_cast<engine::CircleCollider2D*>(component.get())) {
        h.centre = frame.transformPoint({circle->offset.x, circle->offset.y, 0}).xy();
        h.half = {circle->radius, 0};
        h.disc = true;
      } else if (auto* polygon = dynamic_cast<engine::PolygonCollider2D*>(component.get())) {
        // A small convex shape: its bounding disc is close enough.
        Vec2 mid;
        for (Vec2 p : polygon->points) mid += p;
        if (!polygon->points.empty()) mid = mid / static_cast<float>(polygon->points.size());
        float radius = 0;
        for (Vec2 p : polygon->points) radius = std::max(radius, lengthOf(p - mid));
        h.centre = frame.transformPoint({mid.x, mid.y, 0}).xy();
        h.half = {radius, 0};
        h.disc = true;
      } else {
        continue;
      }
      out.push_back(h);
    }
  }
}

struct Plan {
  int turn;          // direction while turning
  float turnFor;     // seconds of turning, then still
};
}  // namespace

LanedashBot& addLanedashBot(engine::Runtime& runtime) {
  engine::Object& holder = runtime.createObject("LanedashBot");
  runtime.keepAcrossLoads(holder);
  return holder.add<LanedashBot>();
}

std::string botReportJson(const BotStats& stats, double seconds, std::uint64_t frames) {
  return fmt::format(R"({{"game":"lanedash","seconds":{},"frames":{},"games":{},"best":{},"max_live_objects":{}}})",
                     seconds, frames, stats.games, stats.best, stats.maxLiveObjects);
}

bool LanedashBot::press(const char* objectName) {
  engine::Object* control = runtime().find(objectName);
  auto* button = control ? control->get<engine::Button>() : nullptr;
  return button && button->click();
}

void LanedashBot::update() {
  engine::Runtime& rt = runtime();
  stats_.maxLiveObjects = std::max(stats_.maxLiveObjects, rt.liveObjectCount());
  if (rt.sceneLoadPending()) return;
  if (rt.activeSceneName() == "MainMenu") {
    playMenu();
  } else if (rt.activeSceneName() == "Main") {
    playGame();
  }
}

void LanedashBot::playMenu() {
  engine::Object* notSignedUp = runtime().find("KaydolmadinPanel");
  if (notSignedUp) {
    press("KaydolmadanOynaButton");
  } else {
    press("PlayButton");
  }
}

void LanedashBot::playGame() {
  engine::Runtime& rt = runtime();
  GameManager_Lanedash* manager = GameManager_Lanedash::Instance(rt);
  if (!manager) return;
  if (manager->startScreen && manager->startScreen->activeInHierarchy()) {
    press("StartButton");
    return;
  }
  if (rt.find("PausePanel")) {
    press("ResumeButton");
    return;
  }
  if (!manager->isPlaying) {
    // Each game counts once, however long its panel stays up.
    if (counted_.get() != manager) {
      counted_ = manager;
      ++stats_.games;
      stats_.best = std::max(stats_.best, manager->score);
    }
    if (rt.find("GameOverPanel")) press("RestartButton");
    return;
  }
  engine::Object* body = manager->character.get();
  auto* movement = body ? body->get<CharacterMovement>() : nullptr;
  if (movement) steer(*manager, *movement);
}

void LanedashBot::steer(GameManager_Lanedash& manager, CharacterMovement& movement) {
  engine::Runtime& rt = runtime();
  // A new game has a fresh character with no turn held.
  if (steered_.get() != &movement) {
    steered_ = movement;
    turn_ = 0;
  }
  engine::Object& body = *manager.character.get();
  engine::Object* pieceA = body.child(0);
  engine::Object* pieceB = body.child(1);
  if (!pieceA || !pieceB) return;
  const Vec2 centre = body.transform().position().xy();
  const float angle = body.transform().angleZ();
  // Where the pieces sit relative to the centre with the character unturned.
  const Vec2 armA = rotated(pieceA->transform().position().xy() - centre, -angle);
  const Vec2 armB = rotated(pieceB->transform().position().xy() - centre, -angle);
  auto* areaA = pieceA->get<engine::CircleCollider2D>();
  const float pieceRadius = areaA ? areaA->radius : 0.25f;
  const float reach = std::max(lengthOf(armA), lengthOf(armB)) + pieceRadius;

  std::vector<Hazard> hazards;
  collectHazards(rt, centre, reach, lookAhead, hazards);
  std::vector<Vec2> bonuses;
  std::vector<float> bonusSpeeds;
  for (Bonus* bonus : rt.findObjectsOfType<Bonus>()) {
    bonuses.push_back(bonus->transform().position().xy());
    bonusSpeeds.push_back(bonus->speed);
  }

  static constexpr Plan kPlans[] = {{0, 0}, {1, 10}, {-1, 10}, {1, 0.3f}, {-1, 0.3f}, {1, 0.15f}, {-1, 0.15f}};
  const float rate = movement.speedRotate;
  float bestValue = -1e9f;
  int bestTurn = 0;
  for (const Plan& plan : kPlans) {
    float clearance = kSafeClearance;
    float reward = 0;
    for (float t = kSampleStep; t <= lookAhead + 1e-4f; t += kSampleStep) {
      const float turned = plan.turn * rate * std::min(t, plan.turnFor);
      const Vec2 a = centre + rotated(armA, angle + turned);
      const Vec2 b = centre + rotated(armB, angle + turned);
      for (const Hazard& h : hazards) {
        Hazard moved = h;
        moved.centre.y -= h.speed * t;
        // Nearer dangers weigh more than those the bot can still react to later.
        const float slack = 0.1f * t;
        clearance = std::min(clearance, std::min(distanceTo(moved, a), distanceTo(moved, b)) - pieceRadius + slack);
      }
      for (std::size_t i = 0; i < bonuses.size(); ++i) {
        const Vec2 at{bonuses[i].x, bonuses[i].y - bonusSpeeds[i] * t};
        const float gap = std::min(lengthOf(at - a), lengthOf(at - b));
        reward = std::max(reward, std::max(0.0f, 1 - gap) * (1 - 0.5f * t / lookAhead));
      }
    }
    // Safety first; then bonuses; then keeping the current turn, so the bot does not jitter.
    float value = clearance * 10 + reward * 0.5f + (plan.turn == turn_ ? 0.05f : 0) - (plan.turn != 0 ? 0.01f : 0);
    if (value > bestValue) {
      bestValue = value;
      bestTurn = plan.turn;
    }
  }
  if (bestTurn == turn_) return;
  if (turn_ > 0) movement.leftButtonPointerUp();
  if (turn_ < 0) movement.rightButtonPointerUp();
  turn_ = bestTurn;
  if (turn_ > 0) movement.leftButtonPointerDown();
  if (turn_ < 0) movement.rightButtonPointerDown();
}

}  // namespace lanedash
