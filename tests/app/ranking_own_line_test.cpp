// Each game's ranking panel shows the player's own best of that game beside its top ten.

#include <gtest/gtest.h>

#include "engine/harness.h"
#include "engine/ui/label.h"
#include "hub/settings_keys.h"
#include "runcheck/hub_process.h"
#include "tests/support/scene_search.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

// All three panels name their text objects alike, so the scenes are visited one after another and
// each is read while it is the active one.
TEST(RankingOwnLineTest, EachGamesPanelShowsThatGamesBest) {
  testing_support::TempFolder folder;
  hub::Config config;
  config.dataDir = folder.path();
  config.cloudLatencySeconds = 0;
  config.seed = 1;
  runcheck::HubProcess hub(config, true);
  hub.runtime().log().setEcho(false);
  engine::Harness harness(hub.runtime());
  engine::Runtime& rt = hub.runtime();
  // Three different bests, so a panel showing another game's is seen.
  rt.settings().setString(hub::keys::kUsername, "Kartal");
  // The bests are stored before the hub moves to its first scene, so every panel is opened with
  // them already in place.
  rt.settings().setInt(hub::keys::kLanedashHighscore, 15);
  rt.settings().setInt(hub::keys::kSkyhoopHighscore, 96);
  rt.settings().setInt(hub::keys::kSplashrunHighscore, 327);

  struct Case {
    const char* scene;
    const char* panel;
    const char* best;
  };
  const Case cases[] = {
      {"MainMenu", "RankingPanel", "15"}, {"Start", "RankingPanel", "96"}, {"Splashrun", "RankPanel", "327"}};
  hub.startAt(harness, "MainMenu");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    // The hub already stands in MainMenu for the first case; only the other two need a load.
    if (rt.activeSceneName() != c.scene) rt.loadScene(c.scene);
    harness.seconds(2);
    engine::Object* panel = testing_support::findShownOrNot(rt, c.panel);
    ASSERT_NE(panel, nullptr);
    // Switched on without pressing a button; the short run after it gives the panel frames to fill
    // its lines.
    panel->setActive(true);
    harness.seconds(0.1);
    engine::Object* player = testing_support::findShownOrNot(rt, "PlayerText");
    engine::Object* score = testing_support::findShownOrNot(rt, "PlayerScoreText");
    // Stops here if either line is missing, since both pointers are followed below.
    ASSERT_TRUE(player && score);
    EXPECT_EQ(player->get<engine::Label>()->text, "Kartal");
    EXPECT_EQ(score->get<engine::Label>()->text, c.best);
  }
}

}  // namespace
}  // namespace app
