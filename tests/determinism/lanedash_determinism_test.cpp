#include <gtest/gtest.h>

#include "tests/determinism/bot_minute.h"

namespace determinism {
namespace {

// Any change to how Lanedash plays (rules, speeds, spawning, physics, the frame order, the bot)
// changes this hash. When such a change is meant, run this test, check that the new play is
// what you wanted (for example with `arcadehub --headless --bot lanedash --seconds 60 --seed 2024`),
// and put the hash the failure prints in place of the golden value below.
TEST(DeterminismTest, LanedashBotMinuteHashesToTheGoldenValue) {
  expectGoldenMinute("lanedash", 0xa635e31ea0c57e22ull);
}

}  // namespace
}  // namespace determinism
