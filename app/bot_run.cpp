/*
 * Runs the Lanedash bot for a span of simulated seconds and returns its statistics with the frames
 * that passed meanwhile.
 */
#include "app/bot_run.h"

#include "engine/harness.h"

namespace app {

BotRun playLanedash(engine::Harness& harness, double seconds) {
  engine::Runtime& runtime = harness.runtime();
  lanedash::LanedashBot& bot = lanedash::addLanedashBot(runtime);
  std::uint64_t firstFrame = runtime.frameCount();
  harness.seconds(seconds);
  return {bot.stats(), runtime.frameCount() - firstFrame};
}

}  // namespace app
