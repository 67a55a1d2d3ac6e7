// One simulated minute of Skyhoop as the bot plays it, headless, from the Skyhoop menu.
#include <benchmark/benchmark.h>

#include "app/bot_run.h"
#include "app/hub_process.h"
#include "engine/harness.h"
#include "tests/support/temp_folder.h"

namespace {

void BM_SkyhoopBotMinute(benchmark::State& state) {
  testing_support::TempFolder folder;
  int games = 0;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    hub::Config config;
    // A new subfolder for each iteration (0, 1, 2 and so on) keeps data saved by one run from
    // reaching the next.
    config.dataDir = folder.path() / std::to_string(run++);
    config.cloudLatencySeconds = 0;
    config.seed = 1;
    auto hub = std::make_unique<app::HubProcess>(config, true);
    hub->runtime().log().setEcho(false);
    engine::Harness harness(hub->runtime());
    hub->runtime().start();
    state.ResumeTiming();

    app::SkyhoopBotRun minute = app::playSkyhoop(harness, 60);
    benchmark::DoNotOptimize(minute.stats.best);
    games += minute.stats.games;

    state.PauseTiming();
    // Destroyed while the clock is stopped; left to the end of the scope, the hub's teardown would
    // be timed.
    hub.reset();
    state.ResumeTiming();
  }
  // Divides the total by the iterations: 12 games over 4 iterations report 3.
  state.counters["games_per_minute"] = benchmark::Counter(games, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SkyhoopBotMinute)->Unit(benchmark::kMillisecond);

}  // namespace
