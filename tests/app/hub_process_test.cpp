/*
 * Checks how a hub process picks its random seed and how it reaches a requested scene. The seed
 * tests compare number sequences drawn from separate processes, each on a fresh data folder so
 * that nothing stored by one can influence another. The scene test drives its hub through a
 * harness.
 */
#include "runcheck/hub_process.h"

#include <gtest/gtest.h>

#include "engine/harness.h"
#include "tests/support/temp_folder.h"

namespace runcheck {
namespace {

// Passing nullopt as the seed leaves the configuration without one, which makes the process choose
// its own.
hub::Config configIn(const std::filesystem::path& folder, std::optional<std::uint32_t> seed) {
  hub::Config config;
  config.dataDir = folder;
  config.cloudLatencySeconds = 0;
  config.seed = seed;
  return config;
}

// Drawing moves the hub's generator on, so two hubs compare equal only if both have made the same
// number of draws before.
std::vector<int> draws(HubProcess& hub) {
  std::vector<int> values;
  for (int i = 0; i < 8; ++i) values.push_back(hub.runtime().random().range(0, 1'000'000));
  return values;
}

// A configured seed plays the same every time and says nothing; without one each launch draws
// its own and logs it, and that logged seed replays the run.
TEST(HubProcessTest, SeedsFromTheConfigurationOrFromARandomSourceThatIsLogged) {
  testing_support::TempFolder folders[5];
  HubProcess seeded(configIn(folders[0].path(), 7), true);
  HubProcess seededAgain(configIn(folders[1].path(), 7), true);
  EXPECT_EQ(seeded.seed(), 7u);
  EXPECT_EQ(draws(seeded), draws(seededAgain));
  EXPECT_FALSE(seeded.runtime().log().contains("No seed configured"));

  HubProcess first(configIn(folders[2].path(), std::nullopt), true);
  HubProcess second(configIn(folders[3].path(), std::nullopt), true);
  EXPECT_NE(first.seed(), second.seed());
  const std::string replay = "(replay with --seed " + std::to_string(first.seed()) + ")";
  EXPECT_TRUE(first.runtime().log().contains(replay));

  HubProcess replayed(configIn(folders[4].path(), first.seed()), true);
  // Neither hub has drawn yet, so both sequences begin at the first number after the launch.
  EXPECT_EQ(draws(replayed), draws(first));
}

TEST(HubProcessTest, StartsAtTheAskedSceneAfterTheNormalStart) {
  testing_support::TempFolder folder;
  HubProcess hub(configIn(folder.path(), 1), true);
  hub.runtime().log().setEcho(false);
  engine::Harness harness(hub.runtime());
  ASSERT_TRUE(hub.hasScene("Login"));
  EXPECT_FALSE(hub.hasScene("NoSuchScene"));
  hub.startAt(harness, "Login");
  EXPECT_EQ(hub.runtime().activeSceneName(), "Login");
}

}  // namespace
}  // namespace runcheck
