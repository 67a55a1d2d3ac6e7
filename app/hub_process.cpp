#include "app/hub_process.h"

#include "app/scenes.h"
#include "platform/services/advertising.h"

namespace app {

namespace {
engine::RuntimeOptions runtimeOptions(const hub::Config& config) {
  engine::RuntimeOptions options;
  options.seed = config.seed;
  return options;
}

// The configuration has to be in the runtime before the services read it.
engine::Runtime& withConfigAndScenes(engine::Runtime& runtime, const hub::Config& config) {
  runtime.provide(std::make_shared<hub::Config>(config));
  registerScenes(runtime.scenes());
  return runtime;
}
}  // namespace

HubProcess::HubProcess(const hub::Config& config, bool headless,
                       std::unique_ptr<platform::AdPresenter> presenter)
    : runtime_(runtimeOptions(config)),
      services_(withConfigAndScenes(runtime_, config), config, headless, std::move(presenter)) {}

}  // namespace app
