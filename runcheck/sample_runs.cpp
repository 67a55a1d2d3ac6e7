#include "runcheck/sample_runs.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "engine/harness.h"
#include "engine/replay/replay_format.h"
#include "engine/replay/run_recorder.h"
#include "runcheck/bot_run.h"
#include "runcheck/hub_process.h"
#include "runcheck/run_verifier.h"
#include "runcheck/services.h"

namespace runcheck {

namespace {

using engine::replay::Replay;

// The frames that lead to the run's end: up to its last game over (what comes after cannot change
// the end it claims), or all of them.
std::size_t framesToEnd(const Replay& run) {
  return run.end.gameOver ? std::min<std::size_t>(run.end.frame, run.frames.size()) : run.frames.size();
}

// The run with the press that begins at `press` (the pointer or a key going down) begun one frame
// later.
Replay withPressMoved(const Replay& run, std::size_t press) {
  Replay moved = run;
  moved.frames[press + 1].input = run.frames[press].input;
  moved.frames[press].input = run.frames[press - 1].input;
  return moved;
}

// Whether a press (the pointer or a key going down) begins at frame `i` (> 0).
bool pressBegins(const Replay& run, std::size_t i) {
  const engine::InputState& input = run.frames[i].input;
  const engine::InputState& before = run.frames[i - 1].input;
  return (input.pointerDown && !before.pointerDown) || (input.keysDown & ~before.keysDown).any();
}

// The last press that begins before the run's end, if any.
std::optional<std::size_t> lastPress(const Replay& run) {
  for (std::size_t i = framesToEnd(run); i-- > 1;) {
    if (pressBegins(run, i)) return i;
  }
  return std::nullopt;
}

// The first press in the second half of the frames to the end whose move by one frame changes
// how the run ends. Not every move does: a press moved into a frame with no physics step between
// is felt at the same step, and the run is still the same run.
std::optional<std::size_t> pressThatMatters(const Replay& run) {
  constexpr int kTries = 8;
  const ReplayVerifier verifier(run.appVersion);
  const std::size_t end = framesToEnd(run);
  int tries = 0;
  for (std::size_t i = std::max<std::size_t>(end / 2, 1); i + 1 < end && tries < kTries; ++i) {
    if (!pressBegins(run, i)) continue;
    ++tries;
    if (!verifier.verify(engine::replay::encode(withPressMoved(run, i))).verified) return i;
  }
  return std::nullopt;
}

// The most seconds a round is left to go on to its game over after the bot's time, and how
// often the bot takes the controls back meanwhile (one second in this many) to answer what
// waits for a player: a continue offer, a restart panel.
constexpr int kMaxLetGoSeconds = 600;
constexpr int kAnswerEvery = 10;

// After the bot's time the bot lets go of the controls, taking them back one second in
// kAnswerEvery, until the round in play has had its game over, `ended()` says a run with one
// ended (a restart ends it at once) or kMaxLetGoSeconds have passed. The bot is left disabled.
void letRoundEnd(engine::Harness& harness, engine::Component& bot,
                 const engine::replay::RunRecorder& recorder, const std::function<bool()>& ended) {
  for (int second = 0; second < kMaxLetGoSeconds && !recorder.runHadGameOver() && !ended(); ++second) {
    bot.setEnabled(second % kAnswerEvery == kAnswerEvery - 1);
    harness.seconds(1);
  }
  bot.setEnabled(false);
}

}  // namespace

bool recordBotRun(HubProcess& hub, engine::Harness& harness, const std::string& game, double seconds,
                  Replay& run, std::string& report) {
  // The listener stays with the recorder after this returns (a run the hub ends later lands here
  // too), so what it fills is shared with it.
  auto longest = std::make_shared<std::optional<Replay>>();
  auto endedSinceLetGo = std::make_shared<bool>(false);
  engine::replay::RunRecorder& recorder = hub.services().recorder();
  recorder.addListener([longest, endedSinceLetGo](const Replay& ended) {
    if (!ended.end.gameOver) return;
    *endedSinceLetGo = true;
    if (!*longest || ended.frames.size() > (*longest)->frames.size()) *longest = ended;
  });
  engine::Component* bot = playBot(harness, game, seconds, report);
  if (!bot) return false;
  *endedSinceLetGo = false;
  letRoundEnd(harness, *bot, recorder, [endedSinceLetGo] { return *endedSinceLetGo; });
  recorder.finish();
  if (!*longest) return false;
  run = **longest;
  return true;
}

std::vector<std::pair<std::string, Replay>> tamperedCopies(const Replay& run) {
  std::vector<std::pair<std::string, Replay>> copies;
  const auto press = pressThatMatters(run);
  if (press) copies.emplace_back("an input moved one frame later", withPressMoved(run, *press));
  // A frame of a stretch nobody touches can go without changing how the run plays (only its
  // end comes a frame sooner); the removed frame is that of a press, so the press is lost.
  if (const auto removed = press ? press : lastPress(run)) {
    Replay shorter = run;
    shorter.frames.erase(shorter.frames.begin() + static_cast<long>(*removed));
    copies.emplace_back("a frame removed", std::move(shorter));
  }
  Replay reseeded = run;
  reseeded.seed += 1;
  copies.emplace_back("another seed", std::move(reseeded));
  Replay raised = run;
  raised.end.score += 1;
  copies.emplace_back("a claimed score one higher", std::move(raised));
  return copies;
}

std::vector<SampleRun> recordSampleRuns(const SampleRunOptions& options) {
  const std::string collection(scoreCollection(options.game));
  if (collection.empty() || options.runs <= 0) return {};
  std::vector<SampleRun> samples;
  std::optional<Replay> first;
  for (int i = 0; i < options.runs; ++i) {
    hub::Config config;
    config.appVersion = options.appVersion;
    config.seed = options.firstSeed + static_cast<std::uint32_t>(i);
    BotSandbox sandbox(config);
    if (!sandbox.ok()) throw std::runtime_error(sandbox.error());
    HubProcess hub(sandbox.config(), true);
    hub.runtime().log().setEcho(false);
    hub.runtime().start();
    engine::Harness harness(hub.runtime());
    Replay run;
    std::string report;
    if (!recordBotRun(hub, harness, options.game, options.seconds, run, report)) return {};
    samples.push_back({collection, "seed " + std::to_string(*config.seed), engine::replay::encode(run),
                       SampleRun::Expect::verified});
    if (!first) first = std::move(run);
  }
  for (auto& [what, copy] : tamperedCopies(*first)) {
    samples.push_back({collection, what, engine::replay::encode(copy), SampleRun::Expect::refused});
  }
  Replay older = *first;
  older.appVersion = "old-" + options.appVersion;
  samples.push_back({collection, "recorded by version " + older.appVersion, engine::replay::encode(older),
                     SampleRun::Expect::otherVersion});
  return samples;
}

}  // namespace runcheck
