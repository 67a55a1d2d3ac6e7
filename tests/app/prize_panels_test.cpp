// The three games' prize panels read one prize setting of the cloud, so they never disagree.

#include <gtest/gtest.h>

#include "account/prize_label.h"
#include "engine/harness.h"
#include "engine/ui/label.h"
#include "platform/cloud/store_operator.h"
#include "runcheck/hub_process.h"
#include "tests/support/scene_search.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

// A text stays empty when its panel, or one opened before it, could not be found, and the
// comparisons in the test then fail as well.
struct PanelTexts {
  std::string skyhoop;
  std::string lanedash;
  std::string splashrunSummary;
  std::vector<std::string> splashrunPlaces;
};

// A missing object or label becomes a visible text, so the comparison fails with a readable value
// instead of a null pointer being followed.
std::string textOf(engine::Object* object) {
  auto* label = object ? object->get<engine::Label>() : nullptr;
  return label ? label->text : "(no label)";
}

// The text each game's prize panel shows once opened, in a hub whose cloud holds `setting`.
PanelTexts panelTexts(const std::optional<platform::Prizes>& setting) {
  testing_support::TempFolder folder;
  hub::Config config;
  config.dataDir = folder.path();
  config.cloudLatencySeconds = 0;
  config.seed = 1;
  if (setting) {
    // The setting is written before the hub exists, and this operator is gone again by the time
    // the hub opens the same folder.
    platform::StoreOperator cloud(folder.path());
    EXPECT_TRUE(
        cloud.set(platform::kPrizesCollection, platform::kPrizesDocument, platform::prizeFields(*setting))
            .ok());
  }
  runcheck::HubProcess hub(config, true);
  hub.runtime().log().setEcho(false);
  engine::Harness harness(hub.runtime());
  engine::Runtime& rt = hub.runtime();
  const auto open = [&](const char* scene, const char* panel) {
    // The first panel belongs to the scene the hub was started at, so no second load is made for
    // it.
    if (rt.activeSceneName() != scene) rt.loadScene(scene);
    harness.seconds(2);  // the cloud store is set up a second after start and answers at once
    engine::Object* shown = testing_support::findShownOrNot(rt, panel);
    if (!shown) {
      // An ASSERT macro needs a function that returns void, so the failure is recorded here and
      // the caller is told to stop by the false result.
      ADD_FAILURE() << "no " << panel << " in " << rt.activeSceneName();
      return false;
    }
    // The panel is switched on directly, without its button, and a few frames then run before its
    // text is read.
    shown->setActive(true);
    harness.seconds(0.1);
    return true;
  };

  PanelTexts texts;
  hub.startAt(harness, "MainMenu");
  if (!open("MainMenu", "RewardsPanel")) return texts;
  // Two scenes call their panel RewardsPanel, so each text has to be read before the next scene is
  // loaded.
  texts.lanedash = textOf(rt.find("RewardsPanel")->findChild("Card")->findChild("Message"));
  if (!open("Start", "RewardsPanel")) return texts;
  texts.skyhoop = textOf(rt.find("RewardsPanel")->findChild("Card")->findChild("Message"));
  if (!open("Splashrun", "oneToTenPrizesPanel")) return texts;
  texts.splashrunSummary = textOf(rt.find("PrizesHint"));
  for (engine::Object* place : rt.find("prizesParent")->children())
    texts.splashrunPlaces.push_back(textOf(place));
  return texts;
}

// Runs once with no setting in the cloud, where the default of three winners applies, and once
// with five winners, so a panel with a fixed list of its own would fail one of the rounds.
TEST(PrizePanelsTest, AllThreeGamesShowTheOnePrizeSettingOrTheSameDefault) {
  const platform::Prizes five{{"Oyun konsolu", "Tablet", "Kulaklık", "Hediye çeki", "Oyun kartı"}};
  for (const auto& setting : {std::optional<platform::Prizes>{}, std::optional<platform::Prizes>{five}}) {
    const auto expected = setting.value_or(platform::defaultPrizes());
    SCOPED_TRACE(std::to_string(expected.places.size()) + " winners");
    const auto texts = panelTexts(setting);
    EXPECT_EQ(texts.lanedash, account::prizeText(expected));
    EXPECT_EQ(texts.skyhoop, texts.lanedash);
    EXPECT_EQ(texts.splashrunSummary, account::prizeSummary(expected));
    // There are ten rows however few prizes exist, and this check must come first because the loop
    // below reads indexes 0 to 9.
    ASSERT_EQ(texts.splashrunPlaces.size(), 10u);
    for (int place = 1; place <= 10; ++place)
      EXPECT_EQ(texts.splashrunPlaces[static_cast<std::size_t>(place - 1)],
                account::prizeOfPlace(expected, place));
  }
  // The checks above take their expected texts from the same account functions, so the wording
  // itself is pinned here once. Place 6 is the first one past the five prizes.
  EXPECT_EQ(
      account::prizeText(platform::defaultPrizes()),
      "Dönem sonunda ilk 3 oyuncu ödül kazanır:\n1. Akıllı telefon\n2. Kablosuz kulaklık\n3. Akıllı saat");
  EXPECT_EQ(account::prizeOfPlace(five, 6), "6. sırada ödül yok");
}

}  // namespace
}  // namespace app
