// One simulated minute of each game as its bot plays it, headless, from the hub's start (the
// bots go from the Lanedash menu to their own game). Each iteration is a fresh hub with its own
// data folder, made and removed outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "engine/harness.h"
#include "runcheck/bot_run.h"
#include "runcheck/hub_process.h"
#include "tests/support/temp_folder.h"

namespace {

// `play(harness, seconds)` is one of the app's bot runs; its `stats` say the games that ended and
// the scores reached.
template <class Play>
void botMinute(benchmark::State& state, Play play) {
  testing_support::TempFolder folder;
  int games = 0;
  int best = 0;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    hub::Config config;
    config.dataDir = folder.path() / std::to_string(run++);
    config.cloudLatencySeconds = 0;
    config.seed = 1;
    auto hub = std::make_unique<runcheck::HubProcess>(config, true);
    hub->runtime().log().setEcho(false);
    engine::Harness harness(hub->runtime());
    hub->runtime().start();
    state.ResumeTiming();

    const auto minute = play(harness, 60);
    games += minute.stats.games;
    best = minute.stats.best;
    benchmark::DoNotOptimize(best);

    state.PauseTiming();
    hub.reset();
    state.ResumeTiming();
  }
  state.counters["games_per_minute"] = benchmark::Counter(games, benchmark::Counter::kAvgIterations);
  state.counters["best"] = best;
}

void BM_LanedashBotMinute(benchmark::State& state) {
  botMinute(state, runcheck::playLanedash);
}
void BM_SkyhoopBotMinute(benchmark::State& state) {
  botMinute(state, runcheck::playSkyhoop);
}
void BM_SplashrunBotMinute(benchmark::State& state) {
  botMinute(state, runcheck::playSplashrun);
}
BENCHMARK(BM_LanedashBotMinute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkyhoopBotMinute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplashrunBotMinute)->Unit(benchmark::kMillisecond);

}  // namespace
