// Drawing cost of the window front end with SDL's software renderer at the default window
// size: one frame of the Lanedash play scene in full swing, and the hub's start to its first
// drawn frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "bench/software_target.h"
#include "desktop/renderer.h"
#include "desktop/screenshot.h"
#include "engine/harness.h"
#include "engine/render/curved_world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui_system.h"
#include "lanedash/game_manager_lanedash.h"
#include "lanedash/spawner.h"
#include "lanedash/tags.h"
#include "runcheck/bot_run.h"
#include "runcheck/hub_process.h"
#include "skyhoop/ball_move.h"
#include "splashrun/level_manager_script.h"
#include "tests/support/temp_folder.h"

namespace {

using bench::SoftwareTarget;
constexpr std::size_t kLiveObjects = 60;

hub::Config benchConfig(const std::filesystem::path& folder) {
  hub::Config config;
  config.dataDir = folder;
  config.cloudLatencySeconds = 0;
  config.seed = 1;
  return config;
}

std::size_t fallingObjects(engine::Runtime& runtime) {
  return runtime.findAllWithTag(lanedash::tags::kObstacle).size() +
         runtime.findAllWithTag(lanedash::tags::kBonus).size();
}

// The hub started headless in a folder of its own, as the player's first frames see it.
struct StartedHub {
  StartedHub() : hub(benchConfig(folder.path()), true), harness(hub.runtime()) {
    hub.runtime().log().setEcho(false);
    hub.runtime().start();
  }
  testing_support::TempFolder folder;
  runcheck::HubProcess hub;
  engine::Harness harness;
};

// The play scene a few seconds into a game, topped up with blocks and bonuses from the
// spawner's own templates, spread over the screen, to kLiveObjects falling objects.
void BM_DrawLanedashFrame(benchmark::State& state) {
  StartedHub started;
  engine::Runtime& runtime = started.hub.runtime();
  engine::Harness& harness = started.harness;
  harness.frames(2);
  runtime.loadScene("Main");
  harness.frames(2);
  if (!harness.press("StartButton")) {
    state.SkipWithError("the play scene has no start control");
    return;
  }
  harness.seconds(4);
  lanedash::Spawner& spawner = *lanedash::GameManager_Lanedash::Instance(runtime)->spawner.get();
  engine::Random& random = runtime.random();
  for (std::size_t i = 0; fallingObjects(runtime) < kLiveObjects; ++i) {
    const auto& pool = i % 4 == 3 ? spawner.bonusPrefabs
                       : i % 2    ? spawner.miniBlockPrefabs
                                  : spawner.bigBlockPrefabs;
    const engine::Template& block =
        pool[static_cast<std::size_t>(random.range(0, static_cast<int>(pool.size())))];
    runtime.instantiate(block, {random.range(-2.6f, 2.6f), random.range(-4.5f, 5.5f), 0},
                        engine::Quat::euler(0, 0, random.range(0.0f, 360.0f)));
    if (i > 10 * kLiveObjects) break;
  }
  harness.frames(1);  // the new objects start

  SoftwareTarget target;
  if (!target.ok()) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  desktop::Renderer& renderer = target.renderer();
  for (auto _ : state) {
    renderer.draw(runtime);
    benchmark::ClobberMemory();
  }
  state.counters["falling_objects"] = static_cast<double>(fallingObjects(runtime));
  state.counters["live_objects"] = static_cast<double>(runtime.liveObjectCount());
  state.counters["ui_objects"] = static_cast<double>(runtime.ui().drawOrder().size());
}
BENCHMARK(BM_DrawLanedashFrame)->Unit(benchmark::kMillisecond);

// A Skyhoop round in play: the bot flies map 1 for a while from the Skyhoop menu, so the course
// ahead, the sky layers and the round's screen are all on show.
void BM_DrawSkyhoopFrame(benchmark::State& state) {
  StartedHub started;
  engine::Runtime& runtime = started.hub.runtime();
  started.harness.frames(2);
  runcheck::playSkyhoop(started.harness, 8);
  skyhoop::BallMove* ball = skyhoop::BallMove::Instance(runtime);
  SoftwareTarget target;
  if (!ball || !ball->started || !target.ok()) {
    state.SkipWithError("no Skyhoop round in play");
    return;
  }
  desktop::Renderer& renderer = target.renderer();
  for (auto _ : state) {
    renderer.draw(runtime);
    benchmark::ClobberMemory();
  }
  state.counters["course_pieces"] = static_cast<double>(ball->prefabSpawner->children().size());
  state.counters["live_objects"] = static_cast<double>(runtime.liveObjectCount());
}
BENCHMARK(BM_DrawSkyhoopFrame)->Unit(benchmark::kMillisecond);

// A Splashrun run in play with the road bent: the bot runs from the Lanedash menu through the
// tutorial until a bend change is under way (every 100 points) and the run is not over.
void BM_DrawSplashrunFrame(benchmark::State& state) {
  StartedHub started;
  engine::Runtime& runtime = started.hub.runtime();
  started.harness.frames(2);
  runcheck::playSplashrun(started.harness, 14);
  const auto inPlay = [&runtime] {
    const auto* manager = splashrun::Level_Manager_Script::instance(runtime);
    const engine::Vec2 bend = engine::CurvedWorld::current(runtime);
    return manager && manager->Is_Start && runtime.timeScale() > 0 &&
           std::abs(bend.x) + std::abs(bend.y) > 0.05f;
  };
  for (int wait = 0; wait < 600 && !inPlay(); ++wait) started.harness.frames(1);
  SoftwareTarget target;
  if (!inPlay() || !target.ok()) {
    state.SkipWithError("no bent Splashrun run in play");
    return;
  }
  desktop::Renderer& renderer = target.renderer();
  for (auto _ : state) {
    renderer.draw(runtime);
    benchmark::ClobberMemory();
  }
  state.counters["live_objects"] = static_cast<double>(runtime.liveObjectCount());
  state.counters["meshes"] = static_cast<double>(runtime.findObjectsOfType<engine::MeshRenderer>().size());
}
BENCHMARK(BM_DrawSplashrunFrame)->Unit(benchmark::kMillisecond);

// The Lanedash menu, the screen the hub opens on and the one players see most.
void BM_DrawMainMenuFrame(benchmark::State& state) {
  StartedHub started;
  engine::Runtime& runtime = started.hub.runtime();
  started.harness.frames(3);
  SoftwareTarget target;
  if (runtime.activeSceneName() != "MainMenu" || !target.ok()) {
    state.SkipWithError("the hub did not open its menu");
    return;
  }
  desktop::Renderer& renderer = target.renderer();
  for (auto _ : state) {
    renderer.draw(runtime);
    benchmark::ClobberMemory();
  }
  state.counters["ui_objects"] = static_cast<double>(runtime.ui().drawOrder().size());
}
BENCHMARK(BM_DrawMainMenuFrame)->Unit(benchmark::kMillisecond);

// From nothing to the first picture of the hub: the process with its services, the first scene
// and its hand-over to the Lanedash menu, the renderer with its fonts, and the frames up to the
// first one that draws the menu. Frames skip drawing while a scene load is pending, as the
// window does.
void BM_HubStartToFirstDrawnFrame(benchmark::State& state) {
  testing_support::TempFolder folder;
  int run = 0;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::path data = folder.path() / std::to_string(run++);
    state.ResumeTiming();

    auto hub = std::make_unique<runcheck::HubProcess>(benchConfig(data), false);
    engine::Runtime& runtime = hub->runtime();
    runtime.log().setEcho(false);
    auto target = std::make_unique<SoftwareTarget>();
    desktop::Renderer& renderer = target->renderer();
    bool menuDrawn = false;
    runtime.setDrawHook([&] {
      if (runtime.sceneLoadPending()) return;
      renderer.draw(runtime);
      menuDrawn = runtime.activeSceneName() == "MainMenu";
    });
    runtime.start();
    while (!menuDrawn && runtime.frameCount() < 600) runtime.frame(1.0 / 60);
    frames = runtime.frameCount();

    state.PauseTiming();
    if (!menuDrawn) state.SkipWithError("the hub never drew its menu");
    runtime.setDrawHook(nullptr);
    target.reset();
    hub.reset();
    state.ResumeTiming();
  }
  state.counters["frames_to_menu"] = static_cast<double>(frames);
}
BENCHMARK(BM_HubStartToFirstDrawnFrame)->Unit(benchmark::kMillisecond);

}  // namespace
