#pragma once

#include <memory>
#include <string>

#include "engine/runtime.h"
#include "hub/config.h"
#include "runcheck/services.h"

namespace engine {
class Harness;
}

namespace platform {
class AdPresenter;
}

namespace runcheck {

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
  // The seed this run plays with: the configured one, or one drawn from a random source (then
  // logged in one line, so the run can be replayed with --seed).
  std::uint32_t seed() const { return seed_; }

  bool hasScene(const std::string& name) { return runtime_.scenes().find(name) != nullptr; }
  // Starts the hub (its first scene carries the persistent components and hands over to the
  // menu), then moves to the named scene unless it is already there. The scene must exist.
  void startAt(engine::Harness& harness, const std::string& scene);

 private:
  std::uint32_t seed_;
  engine::Runtime runtime_;
  Services services_;
};

}  // namespace runcheck
