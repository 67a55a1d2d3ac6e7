#include "lanedash/bot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <vector>

#include "engine/physics2d/collider2d.h"
#include "engine/runtime.h"
#include "hub/bot_support.h"
#include "lanedash/bonus.h"
#include "lanedash/character_movement.h"
#include "lanedash/game_manager_lanedash.h"
#include "lanedash/obstacle.h"

namespace lanedash {

namespace {
using engine::Vec2;

constexpr float kSampleStep = 0.05f;
// A hazard this much beyond the reach of the pieces is left out of a sample outright.
constexpr float kCullMargin = 1e-3f;
// Clearance beyond which a plan counts as safe; past it only bonuses matter.
constexpr float kSafeClearance = 0.35f;

using Hazard = BotHazard;

// Keeps the hazards that can come within `margin` of the character's reach, each with the
// times it can: outside them it cannot lower the clearance, so the plans skip it.
void keepThoseInReach(std::vector<Hazard>& hazards, Vec2 centre, float reach, float margin) {
  std::erase_if(hazards, [&](Hazard& h) {
    const float near = h.bound + reach + margin;
    if (std::abs(h.centre.x - centre.x) >= near) return true;
    const float above = h.centre.y - centre.y;
    if (h.speed <= 0) {
      h.from = 0;
      h.to = std::abs(above) < near ? 1e9f : -1;
    } else {
      h.from = (above - near) / h.speed;
      h.to = (above + near) / h.speed;
    }
    return h.to < 0;
  });
}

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

// Blocks and bonuses are top-level objects of exactly these types: a walk of the roots finds
// them without casting every component of the scene, every frame.
void collectFalling(engine::Runtime& rt, std::vector<Obstacle*>& blocks, std::vector<Bonus*>& bonuses) {
  blocks.clear();
  bonuses.clear();
  for (engine::Object* root : rt.roots()) {
    if (!root->activeInHierarchy()) continue;
    for (const auto& component : root->components()) {
      if (component->markedForDestruction()) continue;
      const std::type_info& type = typeid(*component);
      if (type == typeid(Obstacle)) blocks.push_back(static_cast<Obstacle*>(component.get()));
      if (type == typeid(Bonus)) bonuses.push_back(static_cast<Bonus*>(component.get()));
    }
  }
}

void collectHazards(const std::vector<Obstacle*>& blocks, Vec2 centre, float reach, float horizon,
                    std::vector<Hazard>& out) {
  for (Obstacle* block : blocks) {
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
      h.bound = h.disc ? h.half.x : lengthOf(h.half);
      out.push_back(h);
    }
  }
}

}  // namespace

LanedashBot& addLanedashBot(engine::Runtime& runtime) {
  return hub::addBot<LanedashBot>(runtime, "LanedashBot");
}

std::string botReportJson(const BotStats& stats, double seconds, std::uint64_t frames) {
  return hub::botReportJson("lanedash", seconds, frames, stats.games, stats.best, stats.maxLiveObjects);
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
    hub::pressControl(runtime(), "KaydolmadanOynaButton");
  } else {
    hub::pressControl(runtime(), "PlayButton");
  }
}

void LanedashBot::playGame() {
  engine::Runtime& rt = runtime();
  GameManager_Lanedash* manager = GameManager_Lanedash::Instance(rt);
  if (!manager) return;
  if (manager->startScreen && manager->startScreen->activeInHierarchy()) {
    hub::pressControl(runtime(), "StartButton");
    return;
  }
  // A shown pause panel stands the game still: only then is it worth looking for.
  if (rt.timeScale() == 0 && rt.find("PausePanel")) {
    hub::pressControl(runtime(), "ResumeButton");
    return;
  }
  if (!manager->isPlaying) {
    // Each game counts once, however long its panel stays up.
    if (counted_.get() != manager) {
      counted_ = manager;
      ++stats_.games;
      stats_.best = std::max(stats_.best, manager->score);
    }
    if (rt.find("GameOverPanel")) hub::pressControl(runtime(), "RestartButton");
    return;
  }
  stats_.best = std::max(stats_.best, manager->score);
  engine::Object* body = manager->character.get();
  auto* movement = body ? body->get<CharacterMovement>() : nullptr;
  if (movement) steer(*manager, *movement);
}

// A turn for a while, then another (or none) for the rest of the look-ahead. Only the first
// part is acted on; the second tells a move that leaves a way out from one that does not.
struct LanedashBot::Plan {
  int turn;       // direction at first
  float turnFor;  // seconds of the first direction
  int then;       // direction afterwards
};

// Every first direction, held for a few lengths, followed by each other direction.
std::vector<LanedashBot::Plan> LanedashBot::allPlans() {
  constexpr float kLengths[] = {0.12f, 0.25f, 0.4f, 0.6f, 0.85f};
  std::vector<Plan> plans;
  for (int turn : {0, 1, -1}) {
    plans.push_back({turn, std::numeric_limits<float>::infinity(), turn});
    for (float length : kLengths) {
      for (int then : {0, 1, -1}) {
        if (then != turn) plans.push_back({turn, length, then});
      }
    }
  }
  return plans;
}

void LanedashBot::buildSlots(const std::vector<Plan>& plans, float rate) {
  if (rate == slotsRate_ && lookAhead == slotsLookAhead_) return;
  slotsRate_ = rate;
  slotsLookAhead_ = lookAhead;
  slots_.clear();
  planSlots_.clear();
  samples_ = 0;
  sampleTimes_.clear();
  for (float t = kSampleStep; t <= lookAhead + 1e-4f; t += kSampleStep) {
    sampleTimes_.push_back(t);
    ++samples_;
  }
  for (const Plan& plan : plans) {
    int sample = 0;
    for (float t = kSampleStep; t <= lookAhead + 1e-4f; t += kSampleStep, ++sample) {
      const float turned =
          rate * (plan.turn * std::min(t, plan.turnFor) + plan.then * std::max(0.0f, t - plan.turnFor));
      auto same = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& slot) {
        return slot.sample == sample && slot.turned == turned;
      });
      if (same == slots_.end()) {
        const float r = turned * engine::kDegToRad;
        same = slots_.insert(slots_.end(), Slot{sample, t, turned, std::cos(r), std::sin(r)});
      }
      planSlots_.push_back(static_cast<int>(same - slots_.begin()));
    }
  }
  outcomes_.resize(slots_.size());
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

  collectFalling(rt, blocks_, bonuses_);
  std::vector<Hazard> hazards;
  collectHazards(blocks_, centre, reach, lookAhead, hazards);
  keepThoseInReach(hazards, centre, reach, kSafeClearance);
  std::vector<Vec2> bonuses;
  std::vector<float> bonusSpeeds;
  for (Bonus* bonus : bonuses_) {
    const Vec2 at = bonus->transform().position().xy();
    // A bonus counts only within one unit of a piece: skip those that cannot come so near.
    if (std::abs(at.x - centre.x) > reach + 1 || at.y < centre.y - reach - 1) continue;
    bonuses.push_back(at);
    bonusSpeeds.push_back(bonus->speed);
  }

  static const std::vector<Plan> kPlans = allPlans();
  buildSlots(kPlans, movement.speedRotate);
  // Many plans hold the same turn at a sample time (all that begin alike, until they part), so
  // what the pieces meet at a turn and a time is worked out once, when a plan first needs it.
  known_.assign(slots_.size(), 0);
  const Vec2 nowA = rotated(armA, angle);
  const Vec2 nowB = rotated(armB, angle);
  // Where the blocks and bonuses are at each sample time does not depend on the turn: worked
  // out once a frame, keeping only the blocks that could come within the safe clearance then.
  hazardsAt_.resize(static_cast<std::size_t>(samples_));
  bonusesAt_.resize(static_cast<std::size_t>(samples_));
  for (int sample = 0; sample < samples_; ++sample) {
    const float t = sampleTimes_[static_cast<std::size_t>(sample)];
    std::vector<Hazard>& near = hazardsAt_[static_cast<std::size_t>(sample)];
    near.clear();
    for (const Hazard& h : hazards) {
      if (t < h.from || t > h.to) continue;
      Hazard moved = h;
      moved.centre.y -= h.speed * t;
      const Vec2 apart = moved.centre - centre;
      const float farEnough = kSafeClearance + reach + h.bound + kCullMargin;
      if (apart.x * apart.x + apart.y * apart.y >= farEnough * farEnough) continue;
      near.push_back(moved);
    }
    std::vector<Vec2>& caught = bonusesAt_[static_cast<std::size_t>(sample)];
    caught.clear();
    for (std::size_t i = 0; i < bonuses.size(); ++i)
      caught.push_back({bonuses[i].x, bonuses[i].y - bonusSpeeds[i] * t});
  }
  auto outcomeAt = [&](int slot) -> const Outcome& {
    Outcome& o = outcomes_[static_cast<std::size_t>(slot)];
    if (known_[static_cast<std::size_t>(slot)]) return o;
    known_[static_cast<std::size_t>(slot)] = 1;
    const Slot& at = slots_[static_cast<std::size_t>(slot)];
    const float t = at.t;
    // The arms as the character stands now, turned on by the slot's turn.
    const Vec2 a = centre + Vec2{at.cos * nowA.x - at.sin * nowA.y, at.sin * nowA.x + at.cos * nowA.y};
    const Vec2 b = centre + Vec2{at.cos * nowB.x - at.sin * nowB.y, at.sin * nowB.x + at.cos * nowB.y};
    o = {kSafeClearance, 0};
    for (const Hazard& moved : hazardsAt_[static_cast<std::size_t>(at.sample)]) {
      // No point of its area comes nearer to a piece than this: too far to lower the clearance.
      const Vec2 apart = moved.centre - centre;
      const float farEnough = o.clearance + reach + moved.bound + kCullMargin;
      if (farEnough > 0 && apart.x * apart.x + apart.y * apart.y >= farEnough * farEnough) continue;
      // Nearer dangers weigh more than those the bot can still react to later.
      const float slack = 0.1f * t;
      o.clearance =
          std::min(o.clearance, std::min(distanceTo(moved, a), distanceTo(moved, b)) - pieceRadius + slack);
    }
    for (const Vec2& bonus : bonusesAt_[static_cast<std::size_t>(at.sample)]) {
      const float gap = std::min(lengthOf(bonus - a), lengthOf(bonus - b));
      o.reward = std::max(o.reward, std::max(0.0f, 1 - gap) * (1 - 0.5f * t / lookAhead));
    }
    return o;
  };

  float bestValue = -1e9f;
  int bestTurn = 0;
  for (std::size_t p = 0; p < kPlans.size(); ++p) {
    const Plan& plan = kPlans[p];
    // Safety first; then bonuses; then keeping the current turn, so the bot does not jitter.
    const float keep = plan.turn == turn_ ? 0.05f : 0;
    const float effort = plan.turn != 0 ? 0.01f : 0;
    float clearance = kSafeClearance;
    float reward = 0;
    for (int sample = 0; sample < samples_; ++sample) {
      const Outcome& o =
          outcomeAt(planSlots_[p * static_cast<std::size_t>(samples_) + static_cast<std::size_t>(sample)]);
      clearance = std::min(clearance, o.clearance);
      reward = std::max(reward, o.reward);
      // Clearance only falls and the reward is at most 1: a plan that cannot beat the best so far stops.
      if (clearance * 10 + 0.5f + keep - effort <= bestValue) break;
    }
    const float value = clearance * 10 + reward * 0.5f + keep - effort;
    if (value > bestValue) {
      bestValue = value;
      bestTurn = plan.turn;
    }
  }
  if (bestTurn == turn_) return;
  // The bot turns with the arrow keys, as a player at a keyboard does, so its runs are recorded
  // like a player's.
  engine::Input& input = rt.input();
  if (turn_ > 0) input.releaseKey(engine::Key::Left);
  if (turn_ < 0) input.releaseKey(engine::Key::Right);
  turn_ = bestTurn;
  if (turn_ > 0) input.pressKey(engine::Key::Left);
  if (turn_ < 0) input.pressKey(engine::Key::Right);
}

}  // namespace lanedash
