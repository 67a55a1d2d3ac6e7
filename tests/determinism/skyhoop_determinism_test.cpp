#include <gtest/gtest.h>

#include "tests/determinism/bot_minute.h"

namespace determinism {
namespace {

// Any change to how Skyhoop plays (the ball, the course, the sky, the panels, physics, the frame
// order, the bot) changes this hash. When such a change is meant, check the new play (for example
// with `arcadehub --headless --bot skyhoop --seconds 60 --seed 2024`) and put the hash the failure
// prints in place of the golden value below.
TEST(DeterminismTest, SkyhoopBotMinuteHashesToTheGoldenValue) {
  expectGoldenMinute("skyhoop", 0x92ea4e60343ceb85ull);
}

}  // namespace
}  // namespace determinism
