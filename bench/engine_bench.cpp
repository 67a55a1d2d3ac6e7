// Frame cost against the number of live objects, and the cost of copying templates.
#include <benchmark/benchmark.h>

#include "engine/runtime.h"

namespace {

// A little arithmetic per frame, like a typical mover.
class Drifter : public engine::Component {
 public:
  void update() override {
    phase_ += static_cast<float>(runtime().deltaTime()) * speed_;
    // At 60 frames a second each update adds 1.5 / 60 = 0.025, so one subtraction brings the phase
    // back to 1 or below; a step longer than a whole phase would need more.
    if (phase_ > 1.0f) phase_ -= 1.0f;
  }

 private:
  float phase_ = 0;
  float speed_ = 1.5f;
};

engine::RuntimeOptions quiet() {
  engine::RuntimeOptions options;
  options.echoLog = false;
  return options;
}

void BM_Frame(benchmark::State& state) {
  engine::Runtime runtime(quiet());
  runtime.scenes().add("Field", [&](engine::Runtime& rt) {
    for (int i = 0; i < state.range(0); ++i) rt.createObject("drifter").add<Drifter>();
  });
  runtime.start();
  // Runs one frame before the timed loop, so the work of the first frame is not counted.
  runtime.frame(1.0 / 60.0);
  for (auto _ : state) runtime.frame(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // Rate and invert together report time divided by count: 500 iterations with 1000 drifters
  // divide the measured time by 500,000.
  state.counters["ns_per_component"] = benchmark::Counter(
      static_cast<double>(state.iterations() * state.range(0)),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_Frame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Instantiate(benchmark::State& state) {
  engine::Runtime runtime(quiet());
  runtime.scenes().add("Field", [](engine::Runtime&) {});
  runtime.start();
  engine::Template block{"block", [](engine::Object& o) {
                           o.setTag("Obstacle");
                           o.add<Drifter>();
                         }};
  std::vector<engine::Object*> made;
  // Reserved once, and clear() keeps the capacity, so growing the vector is not part of the
  // timing.
  made.reserve(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) made.push_back(&runtime.instantiate(block, {0, 10, 0}));
    for (engine::Object* o : made) runtime.destroy(*o);
    // Cleared before the frame, so no pointer to a destroyed object stays for the next round.
    made.clear();
    runtime.frame(1.0 / 60.0);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Instantiate)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
