#pragma once

#include <cstdint>
#include <string>

#include "lanedash/bot.h"
#include "skyhoop/bot.h"
#include "splashrun/bot.h"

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

struct SkyhoopBotRun {
  skyhoop::BotStats stats;
  std::uint64_t frames = 0;
};

// The same with the Skyhoop bot, which first goes from wherever the hub stands to the Skyhoop
// menu "Start", as a player pressing its button in the Lanedash menu would.
SkyhoopBotRun playSkyhoop(engine::Harness& harness, double seconds);

struct SplashrunBotRun {
  splashrun::BotStats stats;
  std::uint64_t frames = 0;
};

// The same with the Splashrun bot, which goes from the Lanedash menu into Splashrun by its button.
SplashrunBotRun playSplashrun(engine::Harness& harness, double seconds);

// Lets the bot of the named game play; returns its JSON report line. False for an unknown game.
bool playBot(engine::Harness& harness, const std::string& game, double seconds, std::string& report);

}  // namespace app
