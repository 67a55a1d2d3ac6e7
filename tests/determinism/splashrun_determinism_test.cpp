#include <gtest/gtest.h>

#include "tests/determinism/bot_minute.h"

namespace determinism {
namespace {

// Any change to how Splashrun plays (the runner, the road and its spawning, enemies, balloons, the
// 3D physics, the frame order, the bot) changes this hash. When such a change is meant, check the
// new play (for example with `arcadehub --headless --bot splashrun --seconds 60 --seed 2024`) and
// put the hash the failure prints in place of the golden value below.
TEST(DeterminismTest, SplashrunBotMinuteHashesToTheGoldenValue) {
  expectGoldenMinute("splashrun", 0x215472d0bbc2d109ull);
}

}  // namespace
}  // namespace determinism
