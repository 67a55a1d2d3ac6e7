/*
 * Picks the configuration: a Config provided as a service wins over the one in the runtime's
 * statics.
 */
#include "hub/config.h"

#include "engine/runtime.h"

namespace hub {

const Config& config(engine::Runtime& runtime) {
  if (const Config* provided = runtime.service<Config>()) return *provided;
  return runtime.statics<Config>();
}

}  // namespace hub
