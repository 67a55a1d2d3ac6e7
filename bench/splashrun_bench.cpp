// One simulated minute of Splashrun as the bot plays it, headless, from the Lanedash menu.
#include <benchmark/benchmark.h>

#include "app/bot_run.h"
#include "app/hub_process.h"
#include "engine/harness.h"
#include "tests/support/temp_folder.h"

namespace {

void BM_SplashrunBotMinute(benchmark::State& state) {
  testing_support::TempFolder folder;
  int games = 0;
  int best = 0;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    hub::Config config;
    config.dataDir = folder.path() / std::to_string(run++);
    config.cloudLatencySeconds = 0;
    // The seed is the same for each iteration and only the data folder differs, so the runs start
    // alike.
    config.seed = 1;
    auto hub = std::make_unique<app::HubProcess>(config, true);
    hub->runtime().log().setEcho(false);
    engine::Harness harness(hub->runtime());
    hub->runtime().start();
    state.ResumeTiming();

    app::SplashrunBotRun minute = app::playSplashrun(harness, 60);
    benchmark::DoNotOptimize(minute.stats.best);
    games += minute.stats.games;
    // Overwritten, not compared, so the counter shows the best of the last iteration, while games
    // add up over all of them.
    best = minute.stats.best;

    state.PauseTiming();
    // The hub must go before timing resumes, or its teardown would count as play.
    hub.reset();
    state.ResumeTiming();
  }
  state.counters["games_per_minute"] = benchmark::Counter(games, benchmark::Counter::kAvgIterations);
  state.counters["best"] = best;
}
BENCHMARK(BM_SplashrunBotMinute)->Unit(benchmark::kMillisecond);

}  // namespace
