// The Skyhoop screens as laid out for the player: no control under the ad banner, and a
// ranking whose names and scores share their rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "skyhoop/ui_build.h"
#include "tests/skyhoop/skyhoop_fixture.h"
#include "tests/support/scene_search.h"
#include "tests/support/ui_contrast.h"

namespace skyhoop {
namespace {

using test::FreshProcess;
using test::SkyhoopProcess;

// The shown controls that reach into the banner at the bottom of the screen.
std::vector<std::string> controlsUnderTheBanner(SkyhoopProcess& p) {
  // Screen y grows downwards, so the banner starts its own height above the bottom edge, and a
  // control reaches into it when its lower edge exceeds this value. Touching it exactly is
  // allowed.
  const float bannerTop = engine::kReferenceHeight - ui::kBannerHeight;
  std::vector<std::string> found;
  for (engine::Object* object : p.runtime.ui().drawOrder()) {
    if (!object->get<engine::Button>()) continue;
    const engine::Rect r = engine::screenRectOf(*object);
    // Rects without height cover nothing and are skipped. Names are collected instead of a count,
    // so a failed check lists the controls concerned.
    if (r.height > 0 && r.y + r.height > bannerTop) found.push_back(object->name());
  }
  return found;
}

// An object of the scene, shown or not.
engine::Object* anyObject(SkyhoopProcess& p, const char* name) {
  return testing_support::findShownOrNot(p.runtime, name);
}

void setShown(SkyhoopProcess& p, const char* name, bool shown) {
  engine::Object* object = anyObject(p, name);
  ASSERT_TRUE(object) << name;
  object->setActive(shown);
  // One frame lets the change take effect before a caller reads any rect.
  p.harness.frames(1);
}

TEST(LayoutTest, NoControlOnAnySkyhoopScreenReachesIntoTheBanner) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  p.open("Start");
  setShown(p, "PopUpMenu", false);
  const std::vector<std::vector<const char*>> menuScreens = {{},
                                                             {"PopUpMenu"},
                                                             {"ShopPanel"},
                                                             {"ShopPanel", "SkinsPanel"},
                                                             {"ShopPanel", "MapsPanel"},
                                                             {"ShopPanel", "AccessoriesPanel"},
                                                             {"RankingPanel"},
                                                             {"RewardsPanel"},
                                                             {"ZatenGirisYaptinPanel"},
                                                             {"ResetPanel"}};
  for (const auto& panels : menuScreens) {
    SCOPED_TRACE(panels.empty() ? "menu" : panels.back());
    for (const char* panel : panels) setShown(p, panel, true);
    EXPECT_EQ(controlsUnderTheBanner(p), std::vector<std::string>{});
    for (const char* panel : panels) setShown(p, panel, false);
  }

  p.openRound();
  EXPECT_EQ(controlsUnderTheBanner(p), std::vector<std::string>{}) << "round before the first tap";
  setShown(p, "AdScreen", true);
  setShown(p, "MultiplyButton", true);
  EXPECT_EQ(controlsUnderTheBanner(p), std::vector<std::string>{}) << "game-over card";
}

TEST(LayoutTest, NothingOfTheRoundsHudLiesOverTheBallsColumn) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  BallMove& ball = p.startRound();
  const engine::Camera* camera = engine::Camera::main(p.runtime);
  ASSERT_TRUE(camera);
  // The ball flies at a fixed place across the screen, anywhere up and down: its body and the
  // wing that reaches out behind it. The power-up timers count, shown or not.
  const engine::Vec3 at = ball.transform().position();
  // The span reaches 1.2 units behind the ball and 0.5 ahead, as the wing sticks out behind. It is
  // converted to screen space to be compared with the controls' rects.
  const float left = camera->worldToScreen({at.x - 1.2f, at.y, 0}).x;
  const float right = camera->worldToScreen({at.x + 0.5f, at.y, 0}).x;
  ASSERT_LT(left, right);
  for (const char* hud : {"PauseButton", "ScoreShade", "ShieldTimer", "GemTimer"}) {
    engine::Object* object = anyObject(p, hud);
    ASSERT_TRUE(object) << hud;
    // A caption can reach beyond its parent, so it is checked by itself; a control without one
    // yields null and is skipped.
    for (engine::Object* part : {object, object->findChild("Caption")}) {
      if (!part) continue;
      const engine::Rect r = engine::screenRectOf(*part);
      // Only x is compared, because the ball can be at any height; a rect that just touches an
      // edge still counts as clear.
      EXPECT_TRUE(r.x >= right || r.x + r.width <= left)
          << part->name() << " of " << hud << " at " << r.x << ".." << r.x + r.width;
    }
  }
}

// In play, with both power-up timers up, on every map: each text of the HUD reads at 3:1 or more
// against whatever the sky or the course draws behind it, and no two of them overlap.
TEST(LayoutTest, EveryHudTextReadsAtThreeToOneAndNoTwoOverlapOnEveryMap) {
  for (int map = 1; map <= 3; ++map) {
    SCOPED_TRACE("map " + std::to_string(map));
    FreshProcess f;
    SkyhoopProcess& p = f.p;
    p.open("Map" + std::to_string(map));
    p.tapAway();
    BallMove& ball = *p.ball();
    ASSERT_TRUE(ball.started);
    ball.bonus = ball.gemBonus = true;
    ball.bonusTimer = ball.gemBonusTimer = BallMove::kPowerUpSeconds;
    setShown(p, "ShieldTimer", true);
    setShown(p, "GemTimer", true);
    std::vector<engine::Label*> hud;
    for (engine::Object* o : p.runtime.ui().drawOrder()) {
      if (auto* label = o->get<engine::Label>(); label && !label->text.empty()) hud.push_back(label);
    }
    std::vector<std::string> names;
    for (engine::Label* label : hud) names.push_back(label->object().name());
    for (const char* expected : {"ScoreText", "Caption", "Text"})
      EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    ASSERT_EQ(hud.size(), 4u) << "the score, two timer captions and the pause button's sign";
    for (std::size_t i = 0; i < hud.size(); ++i) {
      const std::string what = hud[i]->text + " (" + hud[i]->object().name() + ")";
      EXPECT_GE(testing_support::worstContrastBehind(p.runtime, *hud[i]), 3.0) << what;
      const engine::Rect a = engine::screenRectOf(hud[i]->object());
      for (std::size_t j = i + 1; j < hud.size(); ++j) {
        const engine::Rect b = engine::screenRectOf(hud[j]->object());
        const bool apart =
            a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
        EXPECT_TRUE(apart) << what << " overlaps " << hud[j]->text;
      }
    }
  }
}

// The menu's texts stand on its plain sky: the nickname, the line under the title and the best
// score each read at 3:1 or more against it (the title is the game's sign, drawn large).
TEST(LayoutTest, TheMenuTextsOnTheSkyReadAtThreeToOne) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  p.open("Start");
  setShown(p, "PopUpMenu", false);
  const engine::Camera* camera = engine::Camera::main(p.runtime);
  ASSERT_TRUE(camera);
  const double sky = testing_support::relativeLuminance(camera->backgroundColor);
  for (const char* name : {"NicknameText", "Subtitle", "HighscoreCaption", "HighscoreText"}) {
    engine::Object* object = anyObject(p, name);
    ASSERT_TRUE(object) << name;
    const engine::Color ink = object->get<engine::Label>()->color;
    EXPECT_GE(testing_support::contrastRatio(testing_support::relativeLuminance(ink), sky), 3.0) << name;
  }
}

TEST(LayoutTest, TheGameOverButtonsFollowOneAnotherWithOrWithoutTheMultiplier) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  p.openRound();
  setShown(p, "AdScreen", true);
  for (bool multiplier : {false, true}) {
    SCOPED_TRACE(multiplier);
    setShown(p, "MultiplyButton", multiplier);
    std::vector<const char*> column = {"ContinueButton", "RestartButton", "InstagramButton"};
    // The multiplier stands between the continue and restart buttons, so the pairs compared below
    // change with it.
    if (multiplier) column.insert(column.begin() + 1, "MultiplyButton");
    const engine::Rect card = engine::screenRectOf(*p.runtime.find("GameOverCard"));
    for (std::size_t i = 0; i + 1 < column.size(); ++i) {
      const engine::Rect upper = engine::screenRectOf(*p.runtime.find(column[i]));
      const engine::Rect lower = engine::screenRectOf(*p.runtime.find(column[i + 1]));
      // Negative when the two overlap; the upper bound below also catches a hole left where the
      // hidden multiplier would stand.
      const float gap = lower.y - (upper.y + upper.height);
      EXPECT_GT(gap, 0) << column[i + 1] << " overlaps " << column[i];
      EXPECT_LT(gap, 60) << "a hole above " << column[i + 1];
    }
    const engine::Rect last = engine::screenRectOf(*p.runtime.find(column.back()));
    EXPECT_GT(card.y + card.height, last.y + last.height) << "the card holds its buttons";
    EXPECT_LT(card.y + card.height - (last.y + last.height), 120) << "no empty foot on the card";
  }
}

TEST(LayoutTest, RankingNamesAndScoresShareTheirRowsAtAnyNumberOfEntries) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  p.open("Start");
  setShown(p, "RankingPanel", true);
  // Returns a reference, so the same helper both fills the labels and reads the rows.
  auto text = [&](const std::string& name) -> std::string& {
    return p.runtime.find(name)->get<engine::Label>()->text;
  };
  for (int entries : {1, 5, 10}) {
    SCOPED_TRACE(entries);
    // The labels as the store fills them: names of places 1 to 3 one a label, then the rest.
    const char* sources[] = {"FirstPlaceText", "SecondPlaceText", "ThirdPlaceText", "OtherPlacesText"};
    // Names and scores are appended below, so text left from the previous count has to be emptied
    // first.
    for (const char* name : sources) text(name).clear();
    text("ScoresText").clear();
    for (int i = 0; i < entries; ++i) {
      // With five entries the first three go to their own labels, and places 4 and 5 share the
      // last one. Each name ends in a blank line, which separates the entries within a label.
      text(sources[i < 3 ? i : 3]) += "oyuncu" + std::to_string(i + 1) + "\n\n";
      // Scores fall by 37 a place, so each row has its own number: place 5 has 1000 - 37 * 4 =
      // 852.
      text("ScoresText") += std::to_string(1000 - 37 * i) + "\n\n";
    }
    // The rows take their text from the labels during a frame, so they are read only after it.
    p.harness.frames(1);
    for (int row = 1; row <= 10; ++row) {
      SCOPED_TRACE(row);
      const std::string n = std::to_string(row);
      // Rows past the last entry must hold empty text.
      const bool filled = row <= entries;
      EXPECT_EQ(text("Name" + n), filled ? "oyuncu" + n : "");
      EXPECT_EQ(text("Score" + n), filled ? std::to_string(1000 - 37 * (row - 1)) : "");
      const engine::Rect place = engine::screenRectOf(*p.runtime.find("Place" + n));
      for (const char* column : {"Name", "Score"}) {
        const engine::Rect cell = engine::screenRectOf(*p.runtime.find(column + n));
        EXPECT_FLOAT_EQ(cell.y, place.y) << column;
        EXPECT_FLOAT_EQ(cell.height, place.height) << column;
      }
    }
  }
  // The labels the store writes into draw nothing over the rows.
  for (const char* name : {"FirstPlaceText", "OtherPlacesText", "ScoresText"})
    EXPECT_EQ(p.runtime.find(name)->get<engine::Label>()->color.a, 0) << name;
}

}  // namespace
}  // namespace skyhoop
