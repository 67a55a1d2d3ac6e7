#include "runcheck/run_verifier.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "engine/replay/replay_format.h"
#include "engine/runtime.h"
#include "hub/config.h"
#include "platform/cloud/competition_games.h"
#include "runcheck/replay_run.h"

namespace runcheck {

namespace {

// 1234567 as "1,234,567".
std::string grouped(long long number) {
  const std::string digits = std::to_string(number);
  const std::size_t first = number < 0 ? 1 : 0;
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > first && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// A reason quotes what the run names (its version, game, scene), which comes from outside and goes
// into the server's log and its answer: it is kept to one line of printable ASCII, and short.
std::string printable(std::string reason) {
  constexpr std::size_t kMaxReason = 300;
  if (reason.size() > kMaxReason) reason.resize(kMaxReason);
  for (char& c : reason) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f) c = '?';
  }
  return reason;
}

platform::RunCheck refusedCheck(std::string reason) {
  platform::RunCheck check;
  check.reason = printable(std::move(reason));
  return check;
}

platform::RunCheck unplayableCheck(std::string reason) {
  platform::RunCheck check = refusedCheck(std::move(reason));
  check.unplayable = true;
  return check;
}

// Why the end the run reached is not the end it claims (the first difference a reader needs).
std::string mismatch(const ReplayVerdict& verdict) {
  const engine::replay::RunEnd& end = verdict.end;
  const engine::replay::RunEnd& claimed = verdict.claimed;
  // A run that claims no game over is refused before it plays.
  if (!end.gameOver)
    return "the run ends without a game over but claims one at score " + grouped(claimed.score);
  if (end.score != claimed.score) {
    return "the run ends at score " + grouped(end.score) + " but claims " + grouped(claimed.score);
  }
  if (end.frame != claimed.frame) {
    return "the run ends at frame " + grouped(end.frame) + " but claims frame " + grouped(claimed.frame);
  }
  if (end.endHash != claimed.endHash) {
    return fmt::format(
        "the run ends at its claimed score in another state (end hash {:016x}, claimed {:016x})", end.endHash,
        claimed.endHash);
  }
  return "the run leaves its scene before its last recorded frame";
}

}  // namespace

ReplayVerifier::ReplayVerifier(std::string appVersion) : appVersion_(std::move(appVersion)) {}

platform::RunCheck ReplayVerifier::verify(std::string_view replay) const {
  if (replay.size() > platform::kMaxReplayBytes) {
    return refusedCheck("the run's file is " + grouped(static_cast<long long>(replay.size())) +
                        " bytes, more than the " + grouped(platform::kMaxReplayBytes) + " a run may be");
  }
  std::string error;
  const std::optional<engine::replay::Replay> run =
      engine::replay::decode(replay, error, {kMaxRunPlainBytes, kMaxRunFrames});
  if (!run) return refusedCheck("the run cannot be read: " + error);
  if (auto why = versionRefusal(*run, appVersion_)) {
    platform::RunCheck check = refusedCheck(*why);
    check.otherVersion = true;
    return check;
  }
  const std::string_view collection = scoreCollection(run->game);
  if (collection.empty())
    return refusedCheck("the run is of '" + run->game + "', not a game of the competition");
  // A device sends only runs that ended in a game over: a round still in play has no score yet.
  if (!run->end.gameOver) return refusedCheck(kNoGameOver);

  hub::Config config;
  config.appVersion = appVersion_;
  ReplayVerdict verdict;
  try {
    verdict = replayRun(*run, config);
  } catch (const std::exception& failure) {
    // The hub to play it on could not be made: the run is played again later.
    return unplayableCheck(std::string("the run could not be played now: ") + failure.what());
  }
  if (verdict.unplayable) return unplayableCheck("the run could not be played now: " + verdict.error);
  if (!verdict.played) return refusedCheck("the run cannot be played: " + verdict.error);
  if (!verdict.matches) return refusedCheck(mismatch(verdict));

  platform::RunCheck check;
  check.verified = true;
  check.collection = collection;
  check.score = verdict.end.score;
  check.playSeconds = playSeconds(*run);
  return check;
}

std::string buildAppVersion() {
  return hub::Config{}.appVersion;
}

std::string_view scoreCollection(std::string_view game) {
  if (game == "skyhoop") return platform::kSkyhoopScores;
  if (game == "lanedash") return platform::kLanedashScores;
  if (game == "splashrun") return platform::kSplashrunScores;
  return {};
}

std::int32_t playSeconds(const engine::replay::Replay& run) {
  const std::size_t frames =
      run.end.gameOver ? std::min<std::size_t>(run.end.frame + 1u, run.frames.size()) : run.frames.size();
  double seconds = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double time = run.frames[i].time;
    if (std::isfinite(time)) seconds += std::clamp(time, 0.0, engine::Runtime::kMaxFrameTime);
  }
  // At most kMaxRunFrames thirds of a second, well inside the int range.
  return static_cast<std::int32_t>(std::nearbyint(seconds));
}

}  // namespace runcheck
