#include "skyhoop/bot.h"

#include <algorithm>
#include <cmath>

#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "hub/bot_support.h"
#include "skyhoop/ball_move.h"
#include "skyhoop/course.h"
#include "skyhoop/tags.h"

namespace skyhoop {

namespace {
using engine::Vec2;

constexpr const char* kMenuScene = "Start";
constexpr const char* kLanedashMenu = "MainMenu";
// Where the bot taps: the middle of the screen, away from every control of the round.
constexpr Vec2 kTapPoint{540, 1150};
// Frames to give a pressed panel button (and its video) before looking again.
constexpr std::uint64_t kPanelPatience = 20;
constexpr float kSubstep = 0.03f;
constexpr float kSafety = 0.08f;                     // how near the bot lets an obstacle come
constexpr float kCeiling = course::kViewHalfHeight;  // the ceiling keeps the ball in view
constexpr float kCrash = -1000;

float squared(float v) {
  return v * v;
}

// How far a circle's centre is from a box, 0 inside it.
float distanceToBox(Vec2 p, Vec2 low, Vec2 high) {
  const float dx = std::max({low.x - p.x, 0.0f, p.x - high.x});
  const float dy = std::max({low.y - p.y, 0.0f, p.y - high.y});
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

SkyhoopBot& addSkyhoopBot(engine::Runtime& runtime) {
  return hub::addBot<SkyhoopBot>(runtime, "SkyhoopBot");
}

std::string botReportJson(const BotStats& stats, double seconds, std::uint64_t frames) {
  return hub::botReportJson("skyhoop", seconds, frames, stats.games, stats.best, stats.maxLiveObjects);
}

void SkyhoopBot::tap() {
  runtime().input().pressPointer(kTapPoint);
  holding_ = true;
}

void SkyhoopBot::update() {
  engine::Runtime& rt = runtime();
  stats_.maxLiveObjects = std::max(stats_.maxLiveObjects, rt.liveObjectCount());
  if (holding_) {
    rt.input().releasePointer(kTapPoint);
    holding_ = false;
  }
  BallMove* ball = BallMove::Instance(rt);
  if (ball != playing_.get() || (!ball && inRound_)) {
    // The round before has ended: it counts once, with the score it ended on.
    if (inRound_) {
      ++stats_.games;
      stats_.best = std::max(stats_.best, lastScore_);
    }
    playing_ = ball;
    inRound_ = ball != nullptr;
    multiplyTried_ = false;
  }
  // Read before a pending load is skipped: a tripled score arrives in the frame that ends the round.
  if (ball) lastScore_ = ball->score;
  if (inRound_) stats_.best = std::max(stats_.best, lastScore_);
  if (rt.sceneLoadPending()) return;
  if (ball) {
    playRound(*ball);
  } else if (rt.activeSceneName() == kMenuScene) {
    playMenu();
  } else if (rt.activeSceneName() == kLanedashMenu) {
    // Wherever the hub stands, a player finds Skyhoop through the Lanedash menu's button.
    hub::pressControl(runtime(), "SkyhoopButton");
  }
}

void SkyhoopBot::playMenu() {
  if (runtime().find("PopUpMenu")) {
    hub::pressControl(runtime(), "PopUpCloseButton");
  } else {
    hub::pressControl(runtime(), "PlayButton");
  }
}

void SkyhoopBot::playRound(BallMove& ball) {
  if (ball.dead) {
    onPanel(ball);
  } else if (!ball.started) {
    tap();
  } else if (!holding_) {
    fly(ball);
  }
}

void SkyhoopBot::onPanel(BallMove&) {
  engine::Runtime& rt = runtime();
  if (rt.frameCount() < waitUntilFrame_) return;
  waitUntilFrame_ = rt.frameCount() + kPanelPatience;
  engine::Object* resume = rt.find("ContinueButton");
  auto* button = resume ? resume->get<engine::Button>() : nullptr;
  if (button && button->interactable) {
    button->click();
  } else if (!multiplyTried_ && rt.find("MultiplyButton")) {
    multiplyTried_ = true;
    hub::pressControl(runtime(), "MultiplyButton");
  } else {
    hub::pressControl(runtime(), "RestartButton");
  }
}

void SkyhoopBot::collectPieces(const BallMove& ball, float reach) {
  pieces_.clear();
  engine::Object* spawner = ball.prefabSpawner.get();
  if (!spawner) return;
  const float from = ball.transform().position().x - 1.5f;
  const float to = ball.transform().position().x + reach;
  for (engine::Object* piece : spawner->children()) {
    if (piece->markedForDestruction()) continue;
    const Vec2 at = piece->transform().position().xy();
    if (at.x < from || at.x > to) continue;
    Piece p;
    if (piece->compareTag(tags::kObstacle)) {
      auto* box = piece->get<engine::BoxCollider2D>();
      if (!box) continue;
      p.low = at - box->size * 0.5f;
      p.high = at + box->size * 0.5f;
      p.kind = 0;
    } else {
      auto* area = piece->get<engine::CircleCollider2D>();
      if (!area) continue;
      p.low = p.high = at;
      p.radius = area->radius;
      p.kind = piece->compareTag(tags::kCoin) ? 1 : 2;
    }
    pieces_.push_back(p);
  }
}

// Plans by trying every sequence of "flap or not" at each decision step over the horizon, on the
// ball's flight without physics contacts: its value is how long it survives, the points and
// bonuses it passes, and, a little, staying near the middle of the view.
void SkyhoopBot::fly(BallMove& ball) {
  engine::Runtime& rt = runtime();
  auto* body = ball.object().get<engine::Rigidbody2D>();
  auto* area = ball.object().get<engine::CircleCollider2D>();
  if (!body || !area) return;
  const float mass = body->mass > 0 ? body->mass : 1;
  const float speed =
      (ball.bonus ? BallMove::kPowerUpSpeed : 0) + (ball.gemBonus ? BallMove::kPowerUpSpeed : 0);
  const float forward = speed > 0 ? speed : BallMove::kBaseSpeed;
  collectPieces(ball, forward * horizon + 2);
  gravity_ = -engine::Physics2D::of(rt).gravity().y * body->gravityScale;
  flapSpeed_ = ball.force * static_cast<float>(rt.fixedDeltaTime()) / mass;
  radius_ = area->radius;
  shieldLeft_ = ball.bonus ? ball.bonusTimer : 0;
  const int depth = std::max(1, static_cast<int>(std::lround(horizon / decisionStep)));
  substeps_ = std::max(1, static_cast<int>(std::lround(decisionStep / kSubstep)));
  substep_ = decisionStep / static_cast<float>(substeps_);
  const Vec2 at = ball.transform().position().xy();
  const int steps = depth * substeps_;
  stepX_.resize(static_cast<std::size_t>(steps));
  nearAt_.resize(static_cast<std::size_t>(steps));
  for (int k = 0; k < steps; ++k) {
    const float x = at.x + forward * substep_ * static_cast<float>(k + 1);
    stepX_[static_cast<std::size_t>(k)] = x;
    std::vector<int>& near = nearAt_[static_cast<std::size_t>(k)];
    near.clear();
    for (std::size_t i = 0; i < pieces_.size() && i < 64; ++i) {
      const Piece& p = pieces_[i];
      const float reach = radius_ + kSafety + p.radius;
      if (x + reach >= p.low.x && x - reach <= p.high.x) near.push_back(static_cast<int>(i));
    }
  }
  const float vy = body->velocity().y;
  const float withFlap = plan(at, vy, 0, depth, true, 0, 0);
  const float without = plan(at, vy, 0, depth, false, 0, 0);
  if (withFlap > without + 0.01f) tap();
}

float SkyhoopBot::plan(Vec2 at, float vy, int step, int depth, bool flapNow, float value,
                       std::uint64_t taken) const {
  if (flapNow) vy = flapSpeed_;
  const float h = substep_;
  for (int s = 0; s < substeps_; ++s, ++step) {
    at.y += vy * h - 0.5f * gravity_ * h * h;
    vy -= gravity_ * h;
    at.x = stepX_[static_cast<std::size_t>(step)];
    const float t = h * static_cast<float>(step + 1);
    if (at.y - radius_ < course::kGroundTop + kSafety) return kCrash + t * 100 + value;
    if (at.y + radius_ > kCeiling) {
      at.y = kCeiling - radius_;
      vy = std::min(vy, 0.0f);
      value -= 0.5f;
    }
    for (int i : nearAt_[static_cast<std::size_t>(step)]) {
      const std::uint64_t bit = std::uint64_t{1} << i;
      if (taken & bit) continue;
      const Piece& p = pieces_[static_cast<std::size_t>(i)];
      if (p.kind == 0) {
        if (distanceToBox(at, p.low, p.high) > radius_ + kSafety) continue;
        if (shieldLeft_ <= t) return kCrash + t * 100 + value;
        value += 50;
      } else {
        if (squared(at.x - p.low.x) + squared(at.y - p.low.y) > squared(radius_ + p.radius)) continue;
        value += p.kind == 1 ? 1 : 4;
      }
      taken |= bit;
    }
  }
  if (depth <= 1) return value - 0.08f * std::abs(at.y) - 0.02f * std::abs(vy);
  return std::max(plan(at, vy, step, depth - 1, true, value, taken),
                  plan(at, vy, step, depth - 1, false, value, taken));
}

}  // namespace skyhoop
