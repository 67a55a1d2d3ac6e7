// Verifying recorded runs, as the competition server does: the run a minute of each game's bot
// records for sending (its round let go on to its game over), recorded once outside the timing,
// then verified from its stored form by the verifier (a fresh
// hub in a throwaway folder each iteration, as for every run it is given). The counters give the stored size
// of the run per minute of play, at the fixed frame time of the bots and at a window's uneven one.
#include <benchmark/benchmark.h>

#include <functional>
#include <random>
#include <string>

#include "engine/harness.h"
#include "engine/replay/replay_format.h"
#include "engine/replay/run_recorder.h"
#include "lanedash/bot.h"
#include "runcheck/hub_process.h"
#include "runcheck/run_verifier.h"
#include "runcheck/sample_runs.h"
#include "skyhoop/bot.h"
#include "splashrun/bot.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr double kPlaySeconds = 62;

hub::Config benchConfig(const testing_support::TempFolder& folder) {
  hub::Config config;
  config.dataDir = folder.path();
  config.cloudLatencySeconds = 0;
  config.seed = 1;
  return config;
}

// Adds the game's bot and brings the hub to where it starts from.
void addBot(engine::Runtime& runtime, const std::string& game) {
  if (game == "lanedash") lanedash::addLanedashBot(runtime);
  if (game == "skyhoop") {
    skyhoop::addSkyhoopBot(runtime);
    runtime.loadScene("Start");
  }
  if (game == "splashrun") splashrun::addSplashrunBot(runtime);
}

// The longest run of the bot's play, for its stored size; `frameTime` gives each frame's time.
engine::replay::Replay recordRun(const std::string& game, const hub::Config& config,
                                 const std::function<double()>& frameTime) {
  runcheck::HubProcess hub(config, true);
  hub.runtime().log().setEcho(false);
  engine::Harness harness(hub.runtime());
  hub.runtime().start();
  addBot(hub.runtime(), game);
  engine::replay::Replay longest;
  hub.services().recorder().addListener([&longest](const engine::replay::Replay& run) {
    if (run.frames.size() > longest.frames.size()) longest = run;
  });
  for (double played = 0; played < kPlaySeconds;) {
    harness.setFrameTime(frameTime());
    harness.frames(1);
    played += harness.frameTime();
  }
  hub.services().recorder().finish();
  return longest;
}

// The run a device would send of the bot's play: the longest that ended in a game over.
engine::replay::Replay sentRun(const std::string& game, const hub::Config& config) {
  runcheck::HubProcess hub(config, true);
  hub.runtime().log().setEcho(false);
  engine::Harness harness(hub.runtime());
  hub.runtime().start();
  engine::replay::Replay run;
  std::string report;
  runcheck::recordBotRun(hub, harness, game, kPlaySeconds, run, report);
  return run;
}

double playedSeconds(const engine::replay::Replay& run) {
  double seconds = 0;
  for (const auto& frame : run.frames) seconds += frame.time;
  return seconds;
}

double bytesPerMinute(const engine::replay::Replay& run) {
  return static_cast<double>(engine::replay::encode(run).size()) * 60 / playedSeconds(run);
}

void verifyMinute(benchmark::State& state, const std::string& game) {
  testing_support::TempFolder folder;
  const hub::Config config = benchConfig(folder);
  const engine::replay::Replay run = sentRun(game, config);
  // A window's frames: around 60 a second, never two alike.
  std::mt19937 jitter(7);
  std::uniform_real_distribution<double> window(1.0 / 75, 1.0 / 48);
  const engine::replay::Replay windowRun = recordRun(game, config, [&] { return window(jitter); });
  const std::string stored = engine::replay::encode(run);
  const runcheck::ReplayVerifier verifier(config.appVersion);
  bool verified = true;
  for (auto _ : state) {
    const platform::RunCheck check = verifier.verify(stored);
    verified = verified && check.verified;
    benchmark::DoNotOptimize(check.score);
  }
  if (!verified) state.SkipWithError("a recorded run was not verified");
  // The time of an iteration is that of re-playing this many seconds of play.
  state.counters["run_seconds"] = playedSeconds(run);
  state.counters["bytes_per_minute"] = bytesPerMinute(run);
  state.counters["window_bytes_per_minute"] = bytesPerMinute(windowRun);
}

void BM_VerifyMinute(benchmark::State& state, const char* game) {
  verifyMinute(state, game);
}
BENCHMARK_CAPTURE(BM_VerifyMinute, lanedash, "lanedash")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VerifyMinute, skyhoop, "skyhoop")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VerifyMinute, splashrun, "splashrun")->Unit(benchmark::kMillisecond);

}  // namespace
