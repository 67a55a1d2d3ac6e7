#pragma once

#include <cstdint>

#include "lanedash/bot.h"

namespace engine {
class Harness;
}

namespace app {

struct BotRun {
  lanedash::BotStats stats;
  std::uint64_t frames = 0;
};

// Lets the Lanedash bot play for this many simulated seconds from wherever the hub stands
// (normally its menu), at the harness's fixed frame time. The runtime must be started.
BotRun playLanedash(engine::Harness& harness, double seconds);

}  // namespace app
