#include "runcheck/replay_run.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/harness.h"
#include "engine/replay/replay_format.h"
#include "engine/replay/replay_player.h"
#include "runcheck/bot_run.h"
#include "runcheck/hub_process.h"
#include "runcheck/replayed_advertising.h"
#include "runcheck/scenes.h"

namespace runcheck {

namespace {

ReplayVerdict refused(std::string why) {
  ReplayVerdict verdict;
  verdict.error = std::move(why);
  return verdict;
}

}  // namespace

void startReplay(HubProcess& hub, const engine::replay::Replay& run) {
  engine::Runtime& runtime = hub.runtime();
  runtime.start();
  engine::replay::addReplayDriver(runtime);
  // The first scene hands over to the menu in its first frames, as when the hub starts.
  engine::Harness harness(runtime);
  harness.frames(2);
  runtime.loadScene(run.scene);
  harness.frames(1);
}

std::optional<std::string> versionRefusal(const engine::replay::Replay& run, const std::string& appVersion) {
  if (run.appVersion == appVersion) return std::nullopt;
  return "the run was recorded by version " + run.appVersion + "; this is version " + appVersion;
}

std::optional<std::string> replayRefusal(const engine::replay::Replay& run, const hub::Config& config) {
  if (auto why = versionRefusal(run, config.appVersion)) return why;
  const auto scenes = playScenes();
  const auto scene = scenes.find(run.scene);
  if (scene == scenes.end()) return "'" + run.scene + "' is not a play scene of this build";
  // The game a run names is the one its score counts for, so it must be the game of its scene.
  if (scene->second != run.game)
    return "'" + run.scene + "' is a scene of " + scene->second + ", not of " + run.game;
  return std::nullopt;
}

ReplayVerdict replayRun(const engine::replay::Replay& run, const hub::Config& config,
                        const std::function<void(HubProcess&)>& afterRun) {
  if (auto why = replayRefusal(run, config)) return refused(*why);
  // The run plays on throwaway settings and cloud, as a bot does: nothing of it reaches the player.
  BotSandbox sandbox(config);
  if (!sandbox.ok()) {
    ReplayVerdict verdict = refused(sandbox.error());
    verdict.unplayable = true;
    return verdict;
  }
  hub::Config quiet = sandbox.config();
  quiet.cloudLatencySeconds = 0;
  // The run brings its own seed; the hub needs none drawn (nor a line saying it drew one).
  quiet.seed = run.seed;
  HubProcess hub(quiet, true);
  engine::Runtime& runtime = hub.runtime();
  runtime.log().setEcho(false);
  engine::replay::ReplayPlayer player(runtime, run);
  runtime.provide<platform::Advertising>(std::make_shared<ReplayedAdvertising>(player));
  startReplay(hub, run);
  engine::Harness harness(runtime);
  // The time of each frame comes from the recording.
  while (player.started() && !player.finished() && !player.leftEarly()) harness.frames(1);
  if (afterRun) afterRun(hub);
  ReplayVerdict verdict;
  if (!player.started()) return refused("the run's scene '" + run.scene + "' could not be reached");
  verdict.played = true;
  verdict.end = player.conclude();
  verdict.claimed = run.end;
  verdict.matches = !player.leftEarly() && verdict.end == run.end;
  return verdict;
}

ReplayVerdict replayStored(std::string_view bytes, const hub::Config& config,
                           const std::function<void(HubProcess&)>& afterRun) {
  std::string error;
  auto run = engine::replay::decode(bytes, error);
  if (!run) return refused(error);
  return replayRun(*run, config, afterRun);
}

std::string verdictJson(const ReplayVerdict& verdict) {
  nlohmann::json line;
  line["played"] = verdict.played;
  if (!verdict.played) {
    line["error"] = verdict.error;
  } else {
    line["game_over"] = verdict.end.gameOver;
    line["score"] = verdict.end.score;
    line["frame"] = verdict.end.frame;
    line["end_hash"] = fmt::format("{:016x}", verdict.end.endHash);
    line["matches"] = verdict.matches;
    if (!verdict.matches) {
      line["claimed"] = {{"game_over", verdict.claimed.gameOver},
                         {"score", verdict.claimed.score},
                         {"frame", verdict.claimed.frame},
                         {"end_hash", fmt::format("{:016x}", verdict.claimed.endHash)}};
    }
  }
  return line.dump();
}

}  // namespace runcheck
