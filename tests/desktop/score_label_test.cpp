// Scores and bests as a player sees them at five digits: each number stays on one line inside its
// label, and inside the shade drawn behind it, on real pixels of the bundled font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "lanedash/game_manager_lanedash.h"
#include "skyhoop/ball_move.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/text_meter.h"

namespace desktop::test {
namespace {

constexpr int kFiveDigits = 88888;  // the digits are all as wide as one another

// A label that shows a score, and the shade or box drawn behind it (if any).
struct ScoreLabel {
  const char* label;
  const char* box = nullptr;
};

class ScoreLabels : public ::testing::Test {
 protected:
  ScoreLabels() {
    useHeadlessSdl();
    base::Settings& settings = hub_.runtime().settings();
    for (const char* key : {"Lanedash_Highscore", "Highscore", "High_Score_Index"})
      settings.setInt(key, kFiveDigits);
  }

  engine::Object& find(const char* name) {
    engine::Object* found = hub_.runtime().find(name);
    if (!found) ADD_FAILURE() << name << " is not shown";
    return *found;
  }

  // The labels of the list whose text, on one line, is wider than the label or its box.
  std::vector<std::string> tooNarrow(const std::vector<ScoreLabel>& labels) {
    TextMeter meter;
    std::vector<std::string> narrow;
    for (const ScoreLabel& shown : labels) {
      engine::Object* object = hub_.runtime().find(shown.label);
      auto* label = object ? object->get<engine::Label>() : nullptr;
      if (!label) {
        narrow.push_back(std::string(shown.label) + " (not shown)");
        continue;
      }
      EXPECT_NE(label->text.find(std::to_string(kFiveDigits)), std::string::npos)
          << shown.label << " reads " << label->text;
      const TextImage* image = meter.draw(*label);
      if (!image) continue;
      float room = engine::screenRectOf(*object).width;
      if (shown.box) room = std::min(room, engine::screenRectOf(find(shown.box)).width);
      if (static_cast<float>(image->width) > room * TextMeter::scale()) narrow.push_back(shown.label);
    }
    return narrow;
  }

  // Opens the menu's ranking and fills it with ten entries of five-digit scores, as the store
  // fills it; then the rows' scores and the player's own best that do not fit.
  std::vector<std::string> rankingTooNarrow() {
    EXPECT_TRUE(hub_.harness().press("RankingButton"));
    hub_.frames(1);
    auto text = [&](const char* name) -> std::string& { return find(name).get<engine::Label>()->text; };
    const char* nameLabels[] = {"FirstPlaceText", "SecondPlaceText", "ThirdPlaceText"};
    for (int i = 0; i < 10; ++i) {
      text(i < 3 ? nameLabels[i] : "OtherPlacesText") += "Oyuncu" + std::to_string(i + 1) + "\n\n";
      text("ScoresText") += std::to_string(kFiveDigits) + "\n\n";
    }
    hub_.frames(1);
    return tooNarrow({{"Score1"}, {"Score10"}, {"PlayerScoreText"}});
  }

  HubWithOverlay hub_;
};

TEST_F(ScoreLabels, LanedashScoresFitAtFiveDigits) {
  hub_.open("MainMenu");
  EXPECT_EQ(tooNarrow({{"HighscoreText"}}), std::vector<std::string>{});
  EXPECT_EQ(rankingTooNarrow(), std::vector<std::string>{});

  hub_.runtime().loadScene("Main");
  hub_.frames(2);
  auto* manager = lanedash::GameManager_Lanedash::Instance(hub_.runtime());
  ASSERT_NE(manager, nullptr);
  find("StartScreen").setActive(false);
  hub_.runtime().setTimeScale(1);
  manager->score = kFiveDigits;
  manager->elapsedTime = 3600;  // an hour of play makes any score plausible
  hub_.frames(2);
  EXPECT_EQ(tooNarrow({{"ScoreText"}, {"HighscoreText"}}), std::vector<std::string>{});
  manager->life = 0;
  hub_.seconds(2);
  EXPECT_EQ(tooNarrow({{"GameoverScoreText"}}), std::vector<std::string>{});
}

TEST_F(ScoreLabels, SkyhoopScoresFitAtFiveDigits) {
  hub_.open("Start");
  EXPECT_EQ(tooNarrow({{"HighscoreText"}}), std::vector<std::string>{});
  ASSERT_TRUE(hub_.harness().press("PopUpCloseButton"));  // the first-run welcome
  hub_.frames(1);
  EXPECT_EQ(rankingTooNarrow(), std::vector<std::string>{});

  hub_.runtime().loadScene("Map1");
  hub_.frames(2);
  auto* ball = skyhoop::BallMove::Instance(hub_.runtime());
  ASSERT_NE(ball, nullptr);
  ball->score = kFiveDigits;
  hub_.frames(1);
  EXPECT_EQ(tooNarrow({{"ScoreText", "ScoreShade"}}), std::vector<std::string>{});
  ball->adScreen->setActive(true);
  hub_.frames(1);
  EXPECT_EQ(tooNarrow({{"RoundScoreText"}, {"BestText"}}), std::vector<std::string>{});
}

}  // namespace
}  // namespace desktop::test
