/*
 * Runs the bots of three games on a hub that is already started, and makes the throwaway folder
 * and configuration they play with. Each play function adds its bot to the runtime, steps the
 * harness for the given time and returns the bot's statistics with the frames that passed. playBot
 * picks one by game name and turns its result into the JSON report.
 */
#include "runcheck/bot_run.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/harness.h"

namespace runcheck {

BotSandbox::BotSandbox(const hub::Config& player) : config_(player) {
  std::error_code failure;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(failure);
  std::string pattern = ((failure ? std::filesystem::path("/tmp") : temp) / "arcadehub_bot_XXXXXX").string();
  // mkdtemp fills in the six X's in place, so pattern holds the real path only after it succeeds.
  // On failure folder_ stays empty and config_ still has the player's own folders, so check ok()
  // before using config().
  if (!mkdtemp(pattern.data())) {
    error_ = "cannot make a throwaway folder for the bot (" + pattern + "): " + std::strerror(errno);
    return;
  }
  folder_ = pattern;
  config_.dataDir = folder_ / "device";
  config_.cloudDir = folder_ / "cloud";
  config_.cloudUrl.clear();
  config_.cloudCaFile.clear();
}

BotSandbox::~BotSandbox() {
  if (folder_.empty()) return;
  // With an error code, remove_all reports a failed removal without throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

BotRun playLanedash(engine::Harness& harness, double seconds) {
  engine::Runtime& runtime = harness.runtime();
  lanedash::LanedashBot& bot = lanedash::addLanedashBot(runtime);
  std::uint64_t firstFrame = runtime.frameCount();
  harness.seconds(seconds);
  return {bot.stats(), runtime.frameCount() - firstFrame, &bot};
}

SkyhoopBotRun playSkyhoop(engine::Harness& harness, double seconds) {
  engine::Runtime& runtime = harness.runtime();
  skyhoop::SkyhoopBot& bot = skyhoop::addSkyhoopBot(runtime);
  std::uint64_t firstFrame = runtime.frameCount();
  // A hub already at "Start" is not loaded again. The first frame was noted before this, so frames
  // the load takes count too.
  if (runtime.activeSceneName() != "Start") runtime.loadScene("Start");
  harness.seconds(seconds);
  return {bot.stats(), runtime.frameCount() - firstFrame, &bot};
}

SplashrunBotRun playSplashrun(engine::Harness& harness, double seconds) {
  engine::Runtime& runtime = harness.runtime();
  splashrun::SplashrunBot& bot = splashrun::addSplashrunBot(runtime);
  std::uint64_t firstFrame = runtime.frameCount();
  harness.seconds(seconds);
  return {bot.stats(), runtime.frameCount() - firstFrame, &bot};
}

engine::Component* playBot(engine::Harness& harness, const std::string& game, double seconds,
                           std::string& report) {
  if (game == "lanedash") {
    BotRun run = playLanedash(harness, seconds);
    report = lanedash::botReportJson(run.stats, seconds, run.frames);
    return run.bot;
  }
  if (game == "skyhoop") {
    SkyhoopBotRun run = playSkyhoop(harness, seconds);
    report = skyhoop::botReportJson(run.stats, seconds, run.frames);
    return run.bot;
  }
  if (game == "splashrun") {
    SplashrunBotRun run = playSplashrun(harness, seconds);
    report = splashrun::botReportJson(run.stats, seconds, run.frames);
    return run.bot;
  }
  // For an unknown name nothing has been played and report is left as it was.
  return nullptr;
}

}  // namespace runcheck
