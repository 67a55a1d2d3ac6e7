/*
 * Judges a stored run by playing it again and comparing the end it reaches with the end it claims.
 * The bytes go through a size limit, decoding and the replay in turn, and the first step that
 * fails leaves its reason in the result. Only a run that reproduces and ends in a game over is
 * given a score and a play time.
 */
#include "app/replay_verifier.h"

#include <algorithm>
#include <cmath>

#include "app/replay_run.h"
#include "app/scenes.h"
#include "engine/replay/replay_format.h"

namespace app {

namespace {

// The seconds the run played until its end, rounded to the nearest second, halves to even.
std::int32_t playSeconds(const engine::replay::Replay& run) {
  // The end frame may lie past the recorded frames, so the smaller count bounds the loop: end 120
  // with 100 frames sums 100.
  const std::size_t frames = std::min<std::size_t>(run.end.frame, run.frames.size());
  double seconds = 0;
  for (std::size_t i = 0; i < frames; ++i) seconds += run.frames[i].time;
  return static_cast<std::int32_t>(std::nearbyint(seconds));
}

}  // namespace

platform::RunCheck ReplayVerifier::verify(std::string_view replay) const {
  platform::RunCheck check;
  if (replay.size() > platform::kMaxReplayBytes) {
    check.reason = "the run is larger than " + std::to_string(platform::kMaxReplayBytes) + " bytes";
    return check;
  }
  std::string error;
  auto run = engine::replay::decode(replay, error);
  if (!run) {
    check.reason = "the run cannot be read: " + error;
    return check;
  }
  // Set before the replay, so a decoded run that fails below still carries its collection and
  // version mark.
  check.collection = scoreCollection(run->game);
  check.otherVersion = run->appVersion != config_.appVersion;
  const ReplayVerdict verdict = replayRun(*run, config_);
  if (!verdict.played) {
    check.reason = verdict.error;
  } else if (!verdict.matches) {
    check.reason = verdict.end.score != verdict.claimed.score
                       ? "the run does not reproduce: it reached score " + std::to_string(verdict.end.score) +
                             ", not the claimed " + std::to_string(verdict.claimed.score)
                       : "the run does not reproduce: it ends in another state than it claims";
  } else if (!verdict.end.gameOver) {
    check.reason = "the run ended without a game over";
  } else {
    check.verified = true;
    check.score = verdict.end.score;
    check.playSeconds = playSeconds(*run);
  }
  return check;
}

}  // namespace app
