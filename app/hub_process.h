#pragma once

#include <memory>

#include "app/services.h"
#include "engine/runtime.h"
#include "hub/config.h"

namespace platform {
class AdPresenter;
}

namespace app {

// One run of the hub as the executable makes it: a runtime with the configuration, the scene
// list and the outside services. Tests, benchmarks and the front ends all start the hub through
// it, so they play exactly what a player gets. The services close before the runtime.
class HubProcess {
 public:
  // `presenter` shows advertisements (the window's overlays); without one they end as the
  // configured policy says.
  HubProcess(const hub::Config& config, bool headless,
             std::unique_ptr<platform::AdPresenter> presenter = nullptr);

  engine::Runtime& runtime() { return runtime_; }
  Services& services() { return services_; }

 private:
  engine::Runtime runtime_;
  Services services_;
};

}  // namespace app
