/*
 * Builds a hub in dependency order, seed first, then runtime, then services, and brings it to a
 * chosen scene.
 */
#include "runcheck/hub_process.h"

#include <random>

#include "engine/harness.h"
#include "platform/services/advertising.h"
#include "runcheck/scenes.h"

namespace runcheck {

namespace {
// Tests whether a seed is present, not its value, so a configured 0 is used as it is.
std::uint32_t seedFor(const hub::Config& config) {
  if (config.seed) return *config.seed;
  return std::random_device{}();
}

engine::RuntimeOptions runtimeOptions(std::uint32_t seed) {
  engine::RuntimeOptions options;
  options.seed = seed;
  return options;
}

// The configuration has to be in the runtime before the services read it.
engine::Runtime& withConfigAndScenes(engine::Runtime& runtime, const hub::Config& config) {
  runtime.provide(std::make_shared<hub::Config>(config));
  registerScenes(runtime.scenes());
  return runtime;
}
}  // namespace

// Members initialise in their declared order, which this relies on: runtime_ needs seed_, and
// services_ needs a runtime that already holds the configuration and scenes.
HubProcess::HubProcess(const hub::Config& config, bool headless,
                       std::unique_ptr<platform::AdPresenter> presenter)
    : seed_(seedFor(config)),
      runtime_(runtimeOptions(seed_)),
      services_(withConfigAndScenes(runtime_, config), config, headless, std::move(presenter)) {
  if (!config.seed) {
    runtime_.log().info("No seed configured: playing with seed " + std::to_string(seed_) +
                        " (replay with --seed " + std::to_string(seed_) + ")");
  }
}

void HubProcess::startAt(engine::Harness& harness, const std::string& scene) {
  runtime_.start();
  // Two frames let the first scene hand over to the menu before the active scene is compared; one
  // more follows a load.
  harness.frames(2);
  if (runtime_.activeSceneName() != scene) {
    runtime_.loadScene(scene);
    harness.frames(1);
  }
}

}  // namespace runcheck
