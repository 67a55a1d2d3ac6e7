#include "splashrun/bot.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/physics3d/rigidbody.h"
#include "engine/runtime.h"
#include "hub/bot_support.h"
#include "splashrun/level_manager_script.h"
#include "splashrun/player_script.h"
#include "splashrun/tags.h"
#include "splashrun/timing.h"

namespace splashrun {

namespace {
constexpr float kLaneHalfWidth = 3.6f;  // a hazard this close to a lane's middle blocks it
constexpr float kHorizon = 1.6f;        // seconds ahead the bot looks
constexpr float kChangeTime = 0.45f;    // a lane change needs about this long to clear a hazard
constexpr float kJumpWithin = 0.34f;    // jump when a hazard in the lane is this near
constexpr float kSafe = 0.9f;           // a lane whose first hazard is this far off is clear
constexpr double kVideoWait = 40;       // seconds a continue's video may take
constexpr double kRateAfter = 10;       // seconds of play before a run's points a second count

// When a hazard reaches the runner: seconds from now, by the closing speed along the road.
float arrival(const engine::Object& hazard, const Level_Manager_Script& manager, float runnerZ,
              float runSpeed) {
  float towards = 0;
  if (hazard.compareTag(tags::kCars)) {
    towards = manager.car_Speed * kNominalFrame / 0.03f;
  } else if (auto* body = hazard.get<engine::Rigidbody>()) {
    towards = -body->velocity().z;
  }
  const float closing = std::max(runSpeed + towards, 1.0f);
  return (hazard.transform().position().z - runnerZ) / closing;
}
}  // namespace

SplashrunBot& addSplashrunBot(engine::Runtime& runtime) {
  return hub::addBot<SplashrunBot>(runtime, "SplashrunBot");
}

std::string botReportJson(const BotStats& stats, double seconds, std::uint64_t frames) {
  return fmt::format(
      R"({{"game":"splashrun","seconds":{},"frames":{},"games":{},"best":{},"max_live_objects":{},)"
      R"("best_seconds":{:.1f},"peak_points_per_second":{:.2f}}})",
      seconds, frames, stats.games, stats.best, stats.maxLiveObjects, stats.bestSeconds,
      stats.peakPointsPerSecond);
}

bool SplashrunBot::shown(const engine::Ref<engine::Object>& panel) {
  return panel && panel->activeInHierarchy();
}

// A key goes down (or up) at the start of the next frame, as a keyboard's would: pressed from
// here, the press would be gone before the readers that update before the bot (all of the
// scene's components, when the bot joins a scene already running) could see it.
void SplashrunBot::atNextFrame(engine::Key key, bool down) {
  engine::Runtime& rt = runtime();
  rt.mainQueue().post([&rt, key, down] {
    if (down) {
      rt.input().pressKey(key);
    } else {
      rt.input().releaseKey(key);
    }
  });
}

void SplashrunBot::swipe(engine::Key key) {
  atNextFrame(key, true);
  held_ = key;
}

void SplashrunBot::update() {
  engine::Runtime& rt = runtime();
  stats_.maxLiveObjects = std::max(stats_.maxLiveObjects, rt.liveObjectCount());
  // One key press is one swipe: a held key is let go before the next.
  if (held_) {
    atNextFrame(*held_, false);
    held_.reset();
    return;
  }
  if (rt.sceneLoadPending()) return;
  if (rt.activeSceneName() == "MainMenu") {
    hub::pressControl(runtime(), "SplashrunButton");
  } else if (rt.activeSceneName() == "Splashrun") {
    playScene();
  }
}

void SplashrunBot::playScene() {
  engine::Runtime& rt = runtime();
  Level_Manager_Script* manager = manager_.get(rt);
  Player_Script* runner = runner_.get(rt);
  if (!manager || !runner) return;
  if (run_ != engine::Ref<Level_Manager_Script>(manager)) {
    run_ = manager;
    continueTried_ = false;
    tutorialStep_ = 0;
  }
  // A run can last for many minutes: the one in play counts towards the best as it goes.
  const double played = manager->playTimeSeconds();
  if (manager->High_Score_Count > stats_.best) {
    stats_.best = manager->High_Score_Count;
    stats_.bestSeconds = played;
  }
  if (played >= kRateAfter) {
    stats_.peakPointsPerSecond = std::max(stats_.peakPointsPerSecond, manager->High_Score_Count / played);
  }
  if (shown(manager->Continue_Panel)) {
    // One try at the continue: a video that does not pay out leaves the restart.
    if (!continueTried_ && runner->videoAmount > 0 && hub::pressControl(runtime(), "continueButton")) {
      continueTried_ = true;
      continuePressedAt_ = rt.unscaledTime();
      return;
    }
    // The video may still be on the screen: its reward gets a while to come.
    if (runner->videoAmount > 0 && rt.unscaledTime() - continuePressedAt_ < kVideoWait) return;
    ++stats_.games;
    hub::pressControl(runtime(), "RestartButton");
    return;
  }
  if (shown(manager->popUpMenu)) {
    hub::pressControl(runtime(), "PopUpClose");
    return;
  }
  if (shown(manager->Pause_Panel)) {
    hub::pressControl(runtime(), "Continue_Game_OnPause");
    return;
  }
  if (shown(manager->Start_Panel)) {
    hub::pressControl(runtime(), "Start_Panels");
    return;
  }
  if (!manager->Is_Start) {
    hub::pressControl(runtime(), "PlayButton");
    return;
  }
  if (!manager->Is_Passed_Tutorial) {
    constexpr std::array<engine::Key, 4> kTutorial{engine::Key::Left, engine::Key::Right, engine::Key::Up,
                                                   engine::Key::Down};
    swipe(kTutorial[static_cast<std::size_t>(tutorialStep_++ % 4)]);
    return;
  }
  steer(*manager, *runner);
}

void SplashrunBot::steer(Level_Manager_Script& manager, Player_Script& runner) {
  engine::Runtime& rt = runtime();
  const engine::Vec3 at = runner.transform().position();
  const float speed = runner.Run_Speed;
  const std::array<float, 3> lanes{manager.Left, manager.Middle, manager.Right};
  // For each lane: when the first hazard in it arrives, and whether a balloon waits there soon.
  std::array<float, 3> danger{kHorizon, kHorizon, kHorizon};
  std::array<float, 3> balloon{0, 0, 0};
  const bool bonus = manager.Is_Take_Bigger_Bonus;
  const auto hazard = [&](const engine::Object& object) {
    const float t = arrival(object, manager, at.z, speed);
    if (t < -0.05f || t > kHorizon) return;
    const float x = object.transform().position().x;
    for (std::size_t lane = 0; lane < 3; ++lane) {
      if (std::abs(x - lanes[lane]) < kLaneHalfWidth)
        danger[lane] = std::min(danger[lane], std::max(t, 0.0f));
    }
  };
  const auto pickUp = [&](const engine::Object& object) {
    const float t = (object.transform().position().z - at.z) / std::max(speed, 1.0f);
    if (t < kChangeTime || t > kHorizon) return;
    const float x = object.transform().position().x;
    for (std::size_t lane = 0; lane < 3; ++lane) {
      if (std::abs(x - lanes[lane]) < 2) balloon[lane] = std::max(balloon[lane], 1.0f - t / kHorizon);
    }
  };
  // Everything the run places is a top-level object (a row of balloons holds its pick-ups), so
  // one look over the top level finds it all.
  for (const engine::Object* root : rt.roots()) {
    if (!root->activeInHierarchy() || root->markedForDestruction()) continue;
    if (root->compareTag(tags::kEnemy) || root->compareTag(tags::kCars)) {
      if (!bonus) hazard(*root);
    } else if (root->compareTag(tags::kWaterBaloon)) {
      pickUp(*root);
    } else if (!root->children().empty() && root->children().front()->compareTag(tags::kWaterBaloon)) {
      // A row's balloons lie ahead of its first one unless the magnet pulled them, and the
      // magnet pulls only what comes within its reach: a row starting further ahead than the
      // look-ahead and that reach holds nothing to take yet.
      const float ahead = root->transform().position().z - at.z;
      if (ahead > std::max(std::max(speed, 1.0f) * kHorizon, Level_Manager_Script::kMagnetReach)) continue;
      for (const engine::Object* child : root->children()) {
        if (child->compareTag(tags::kWaterBaloon) && child->activeInHierarchy()) pickUp(*child);
      }
    }
  }
  const int lane = runner.desiredLane;
  const auto reachable = [&](int target) {
    // Passing through the middle lane on the way needs it clear for the crossing.
    if (std::abs(target - lane) == 2 && danger[1] < kChangeTime) return false;
    return target == lane || danger[static_cast<std::size_t>(target)] > kChangeTime;
  };
  int best = lane;
  float bestScore = -1;
  for (int target = 0; target < 3; ++target) {
    if (!reachable(target)) continue;
    const auto i = static_cast<std::size_t>(target);
    // A hazard further off than kSafe is dodged later; walls take balloons, so pick-ups count
    // for more while few are carried.
    const float want = manager.Water_Baloons_Int < 30 ? 2.0f : 0.5f;
    const float score = std::min(danger[i], kSafe) + balloon[i] * want - (target == lane ? 0 : 0.05f);
    if (score > bestScore) {
      bestScore = score;
      best = target;
    }
  }
  if (best != lane) {
    swipe(best < lane ? engine::Key::Left : engine::Key::Right);
    return;
  }
  if (danger[static_cast<std::size_t>(lane)] < kJumpWithin && at.y < runner.First_Transform_Y + 0.2f) {
    swipe(engine::Key::Up);
  }
}

}  // namespace splashrun
