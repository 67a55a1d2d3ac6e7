// A ranked player's run is watched from a game's ranking panel, in a throwaway sandbox: the
// watching player's own bests, settings and cloud are untouched.

#include <gtest/gtest.h>

#include "account/rank_canvas.h"
#include "engine/harness.h"
#include "engine/replay/replay_format.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "hub/settings_keys.h"
#include "runcheck/hub_process.h"
#include "runcheck/run_verifier.h"
#include "tests/platform/cloud_fixture.h"
#include "tests/replay/recorded_run.h"

namespace runcheck {
namespace {

using platform::testing::scoreFields;

class RunWatchTest : public platform::testing::LocalCloudTest {
 protected:
  RunWatchTest() { verifier = std::make_shared<ReplayVerifier>(hub::Config{}.appVersion); }
};

TEST_F(RunWatchTest, ATapOnARankedNameWatchesThatRunAndAMissingRunSaysSo) {
  // Kartal's best Skyhoop run is ranked; Bobby's higher score came without a run.
  testing_support::TempFolder recorder;
  const auto recording = replay_tests::recordBot("skyhoop", 60, replay_tests::deviceConfig(recorder));
  ASSERT_TRUE(recording.best);
  signUp("Kartal");
  ASSERT_EQ(sendRun("skyhoop", "Kartal", engine::replay::encode(*recording.best)).state,
            platform::RunState::Verified);
  ASSERT_TRUE(admin().set("skyhoop", "Bobby", scoreFields("Bobby", recording.best->end.score + 100)).ok());
  restart();

  hub::Config config;
  config.dataDir = folder.path() / "watcher";
  config.cloudDir = cloudFolder();
  config.cloudLatencySeconds = 0;
  config.seed = 1;
  HubProcess hub(config, true);
  engine::Runtime& rt = hub.runtime();
  rt.log().setEcho(false);
  engine::Harness harness(rt);
  rt.settings().setString(hub::keys::kUsername, "Ada");
  rt.settings().setInt(hub::keys::kSkyhoopHighscore, 7);
  hub.startAt(harness, "Start");
  harness.seconds(2);
  ASSERT_TRUE(harness.press("RankingButton"));
  harness.seconds(1);
  const auto nameIn = [&](const char* row) {
    return harness.button(row)->object().get<engine::Label>()->text;
  };
  ASSERT_EQ(nameIn("Name1"), "Bobby");
  ASSERT_EQ(nameIn("Name2"), "Kartal");

  ASSERT_TRUE(harness.press("Name2"));
  harness.seconds(1);
  EXPECT_TRUE(rt.log().contains("Kayıt oynatıldı")) << "the run was played";
  EXPECT_TRUE(rt.log().contains("\"matches\":true"));
  EXPECT_TRUE(rt.log().contains("Kayıt izlendi Kartal"));
  account::RankCanvas* panel = account::RankCanvas::Instance(rt);
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(panel->placeText, "Kayıt bulunamadı");

  ASSERT_TRUE(harness.press("Name1"));
  harness.seconds(1);
  EXPECT_EQ(panel->placeText, "Kayıt bulunamadı");
  EXPECT_EQ(rt.activeSceneName(), "Start");

  // Nothing of the watched run reached the watcher: not its best, its name, a kept run or the cloud.
  EXPECT_EQ(rt.settings().getInt(hub::keys::kSkyhoopHighscore), 7);
  EXPECT_EQ(rt.settings().getString(hub::keys::kUsername), "Ada");
  EXPECT_FALSE(std::filesystem::exists(config.dataDir / "replays"));
  const auto ranked = admin().query({.collection = "skyhoop"});
  ASSERT_EQ(ranked.documents.size(), 2u);
  EXPECT_EQ(ranked.documents[1].id, "Kartal");
  EXPECT_EQ(*ranked.documents[1].find("score"), platform::Value(std::int32_t{recording.best->end.score}));
}

}  // namespace
}  // namespace runcheck
