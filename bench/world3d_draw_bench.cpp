// Drawing cost of the 3D showcase with SDL's software renderer at the default window size:
// the bent road with its houses, trees and the solids raining onto it, two seconds in.
#include <benchmark/benchmark.h>

#include "bench/software_target.h"
#include "engine/harness.h"
#include "engine/runtime.h"
#include "runcheck/world3d_scene.h"

namespace {

void BM_DrawWorld3DFrame(benchmark::State& state) {
  engine::RuntimeOptions options;
  options.echoLog = false;
  options.seed = 1;
  engine::Runtime runtime(options);
  runtime.scenes().add("World3D", runcheck::buildWorld3DScene);
  runtime.start();
  engine::Harness harness(runtime);
  harness.frames(120);
  bench::SoftwareTarget target;
  if (!target.ok()) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  desktop::Renderer& renderer = target.renderer();
  for (auto _ : state) {
    renderer.draw(runtime);
    benchmark::ClobberMemory();
  }
  const auto& stats = renderer.meshPass().stats();
  state.counters["triangles_in_view"] = static_cast<double>(renderer.meshPass().vertices().size() / 3);
  state.counters["front_and_back_in_view"] =
      static_cast<double>(renderer.meshPass().vertices().size() / 3 + stats.backFaces);
  state.counters["meshes_culled"] = static_cast<double>(stats.meshesCulled);
}
BENCHMARK(BM_DrawWorld3DFrame)->Unit(benchmark::kMillisecond);

}  // namespace
