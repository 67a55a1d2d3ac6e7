#include <gtest/gtest.h>

#include "tests/account/account_process.h"

namespace account::test {
namespace {

using namespace std::chrono;

// The shortcuts a developer uses on a keyboard: B lists the Skyhoop ranking into the shown panel,
// T rebuilds the second game's end time from the values held. They work only with the developer
// setting on; for players the keys do nothing.
struct DeveloperKeysCase {
  bool developerKeys;
  const char* listedNames;
  const char* listedScores;
  bool endTimeRebuilt;
};

class DeveloperKeysTest : public AccountTest, public ::testing::WithParamInterface<DeveloperKeysCase> {};

TEST_P(DeveloperKeysTest, ListTheSkyhoopRankingAndRebuildTheEndTimeOnlyForADeveloper) {
  const DeveloperKeysCase& c = GetParam();
  config.developerKeys = c.developerKeys;
  auto app = startProcess({.signInSceneShown = false}, "phone", [](AppProcess& process) {
    process.putCloudDocument("skyhoop", "Kartal",
                             {{"nickname", std::string("Kartal")},
                              {"email", std::string("kartal@example.org")},
                              {"score", std::int32_t{44}},
                              {"gametime", std::int32_t{9}}});
    process.putCloudDocument("lanedash", "Baykus",
                             {{"nickname", std::string("Baykus")},
                              {"email", std::string("baykus@example.org")},
                              {"score", std::int32_t{99}},
                              {"gametime", std::int32_t{9}}});
  });
  ASSERT_EQ(app->runtime.activeSceneName(), "MainMenu");
  for (engine::Object* root : app->runtime.roots()) {
    if (root->name() == "RankPanel") root->setActive(true);
  }
  RankCanvas* panel = RankCanvas::Instance(app->runtime);
  ASSERT_NE(panel, nullptr);

  // Pressed twice with the panel shown: the list is written twice, one below the other.
  app->harness.pressKey(engine::Key::B);
  app->harness.pressKey(engine::Key::B);
  app->settle();
  EXPECT_EQ(panel->rankingTexts[0]->text, c.listedNames);
  EXPECT_EQ(panel->scoreTexts->text, c.listedScores);

  TimeManager& clock = *TimeManager::Instance(app->runtime);
  clock.year = 2030;
  clock.month = 6;
  clock.day = 15;
  clock.hour = 18;
  const LocalDateTime before = clock.newSecondGame;
  app->harness.frames(1);
  EXPECT_EQ(clock.newSecondGame, before) << "the values alone do not move the end time";
  app->harness.pressKey(engine::Key::T);
  EXPECT_EQ(clock.newSecondGame, c.endTimeRebuilt ? local_days{2030y / June / 15} + hours{18} : before);
}

INSTANTIATE_TEST_SUITE_P(Setting, DeveloperKeysTest,
                         ::testing::Values(DeveloperKeysCase{true, "Kartal\n\nKartal\n\n", "44\n\n44\n\n",
                                                             true},
                                           DeveloperKeysCase{false, "", "", false}),
                         [](const auto& info) { return info.param.developerKeys ? "On" : "Off"; });

}  // namespace
}  // namespace account::test
