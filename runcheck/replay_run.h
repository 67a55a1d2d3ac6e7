#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/replay/replay.h"
#include "hub/config.h"

namespace runcheck {

class HubProcess;

// What re-playing a stored run gave: the score and end hash it reached, or why it could not play.
struct ReplayVerdict {
  bool played = false;
  // Not played for want of a means to play it (its throwaway folder could not be made), which
  // says nothing of the run.
  bool unplayable = false;
  std::string error;
  engine::replay::RunEnd end;
  // The end the recording claims.
  engine::replay::RunEnd claimed;
  // It played to the end the recording claims: the same game over, score, frame and end hash.
  bool matches = false;
};

// Why a build of `appVersion` does not play the run, if it was recorded by another version.
std::optional<std::string> versionRefusal(const engine::replay::Replay& run, const std::string& appVersion);
// Why this build cannot play the run (another app version, or a scene it does not have), if so.
std::optional<std::string> replayRefusal(const engine::replay::Replay& run, const hub::Config& config);

// Plays a recorded run headless with this build's game code: a fresh hub in a throwaway folder,
// the run's settings, seed, frames, inputs and rewarded videos. Refuses a run of another app
// version than `config.appVersion`. `afterRun`, when given, sees the hub after the last frame
// (a screenshot of how the run ended).
ReplayVerdict replayRun(const engine::replay::Replay& run, const hub::Config& config,
                        const std::function<void(HubProcess&)>& afterRun = {});
// The same from the stored form; a damaged or truncated file is refused with the reason.
ReplayVerdict replayStored(std::string_view bytes, const hub::Config& config,
                           const std::function<void(HubProcess&)>& afterRun = {});

// Starts the hub so that a player can follow the run from its first frame: the replay driver in
// the place a bot takes, then the run's scene.
void startReplay(HubProcess& hub, const engine::replay::Replay& run);

// The verdict as one JSON line.
std::string verdictJson(const ReplayVerdict& verdict);

}  // namespace runcheck
