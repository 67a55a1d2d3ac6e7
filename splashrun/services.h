#pragma once

#include "engine/runtime.h"
#include "platform/device/device.h"
#include "platform/services/advertising.h"

namespace splashrun {

// The outside services of the game; either may be missing (a test without them), and the
// caller then skips the request.
inline platform::Advertising* advertising(engine::Runtime& runtime) {
  return runtime.service<platform::Advertising>();
}
inline platform::Device* device(engine::Runtime& runtime) {
  return runtime.service<platform::Device>();
}

}  // namespace splashrun
