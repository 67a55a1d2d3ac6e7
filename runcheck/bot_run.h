#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "hub/config.h"
#include "lanedash/bot.h"
#include "skyhoop/bot.h"
#include "splashrun/bot.h"

namespace engine {
class Component;
class Harness;
}  // namespace engine

namespace runcheck {

// A bot never plays for the device's player. Its run keeps its settings and a local cloud of its
// own in a throwaway folder, removed when the run ends, and never talks to a cloud server: the
// player's bests, sign-in and unlocks are not read or written, and nothing the bot scores is sent
// anywhere a ranking could show it.
class BotSandbox {
 public:
  // The line a bot run says about it.
  static constexpr const char* kNotice =
      "the bot plays on throwaway settings and a throwaway cloud: it sends no score and keeps no best";

  // `player` is the configuration of the run as asked; the sandbox keeps everything of it but
  // the folders and the cloud server.
  explicit BotSandbox(const hub::Config& player);
  ~BotSandbox();
  BotSandbox(const BotSandbox&) = delete;
  BotSandbox& operator=(const BotSandbox&) = delete;

  // False when no throwaway folder could be made (then error() says why).
  bool ok() const { return !folder_.empty(); }
  const std::string& error() const { return error_; }
  // The configuration the bot's run plays with.
  const hub::Config& config() const { return config_; }

 private:
  std::filesystem::path folder_;
  std::string error_;
  hub::Config config_;
};

struct BotRun {
  lanedash::BotStats stats;
  std::uint64_t frames = 0;
  lanedash::LanedashBot* bot = nullptr;
};

// Lets the Lanedash bot play for this many simulated seconds from wherever the hub stands
// (normally its menu), at the harness's fixed frame time. The runtime must be started.
BotRun playLanedash(engine::Harness& harness, double seconds);

struct SkyhoopBotRun {
  skyhoop::BotStats stats;
  std::uint64_t frames = 0;
  skyhoop::SkyhoopBot* bot = nullptr;
};

// The same with the Skyhoop bot, which first goes from wherever the hub stands to the Skyhoop
// menu "Start", as a player pressing its button in the Lanedash menu would.
SkyhoopBotRun playSkyhoop(engine::Harness& harness, double seconds);

struct SplashrunBotRun {
  splashrun::BotStats stats;
  std::uint64_t frames = 0;
  splashrun::SplashrunBot* bot = nullptr;
};

// The same with the Splashrun bot, which goes from the Lanedash menu into Splashrun by its button.
SplashrunBotRun playSplashrun(engine::Harness& harness, double seconds);

// Lets the bot of the named game play; `report` gets its JSON line. Returns the bot, which stays
// in the hub (disabled, it lets go of the controls), or null for a game no bot plays.
engine::Component* playBot(engine::Harness& harness, const std::string& game, double seconds,
                           std::string& report);

}  // namespace runcheck
