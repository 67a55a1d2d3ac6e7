// The Lanedash screens as a player sees them: nothing under the banner, text that fits its
// label, the HUD over the falling blocks and a ranking whose rows line up, on real pixels.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "account/fire_store_manager.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "lanedash/blocks.h"
#include "lanedash/obstacle.h"
#include "lanedash/skins.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/text_meter.h"

namespace desktop::test {
namespace {

using engine::Rect;

bool fillsTheScreen(const Rect& r) {
  return r.width >= engine::kReferenceWidth && r.height >= engine::kReferenceHeight;
}

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class LanedashLayout : public ::testing::Test {
 protected:
  LanedashLayout() { useHeadlessSdl(); }

  // The shown elements (full-screen backgrounds and shades aside) that reach into the banner.
  std::vector<std::string> underTheBanner() {
    std::vector<std::string> found;
    for (engine::Object* object : hub_.runtime().ui().drawOrder()) {
      const Rect r = engine::screenRectOf(*object);
      if (fillsTheScreen(r) || r.width <= 0 || r.height <= 0) continue;
      if (auto* label = object->get<engine::Label>(); label && label->text.empty()) continue;
      if (overlaps(r, AdOverlay::bannerRect())) found.push_back(object->name());
    }
    return found;
  }

  // The labels whose text needs more lines than their rectangle holds (the renderer would
  // leave lines out), drawn at the default window size.
  std::vector<std::string> cutLabels() {
    TextMeter meter;
    std::vector<std::string> cut;
    for (engine::Object* object : hub_.runtime().ui().drawOrder()) {
      auto* label = object->get<engine::Label>();
      if (!label || label->text.empty()) continue;
      const Rect r = engine::screenRectOf(*object);
      const TextImage* image = meter.draw(*label, r.width);
      if (image && static_cast<float>(image->height) > r.height * TextMeter::scale() + 1)
        cut.push_back(object->name());
    }
    return cut;
  }

  void show(const char* name, bool shown = true) { hub_.show(name, shown); }

  HubWithOverlay hub_;
};

TEST_F(LanedashLayout, EveryControlAndHintStaysClearOfTheBannerAndFitsItsText) {
  hub_.open("MainMenu");
  const char* panels[] = {"",
                          "ShopPanel",
                          "CharacterPopup",
                          "RankingPanel",
                          "RewardsPanel",
                          "ZatenGirisYaptinPanel",
                          "KaydolmadinPanel"};
  for (const char* panel : panels) {
    SCOPED_TRACE(std::string("menu ") + panel);
    if (*panel) show(panel);
    EXPECT_EQ(underTheBanner(), std::vector<std::string>{});
    EXPECT_EQ(cutLabels(), std::vector<std::string>{});
    if (*panel) show(panel, false);
  }
  hub_.runtime().loadScene("Main");
  hub_.frames(2);
  for (const char* screen : {"StartScreen", "", "PausePanel", "GameOverPanel"}) {
    SCOPED_TRACE(std::string("play ") + screen);
    show("StartScreen", false);
    if (*screen) show(screen);
    show("LastLifeText");  // the notice of a used extra life, made visible
    hub_.runtime().find("LastLifeText")->get<engine::Label>()->color.a = 1;
    EXPECT_EQ(underTheBanner(), std::vector<std::string>{});
    EXPECT_EQ(cutLabels(), std::vector<std::string>{});
    if (*screen) show(screen, false);
  }
}

// How many pixels inside a reference rectangle are near a colour.
int pixelsNear(SDL_Surface& surface, Rect reference, engine::Color color) {
  const Rect r = Letterbox::fit(surface.w, surface.h).toWindow(reference);
  int count = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      count += pixelAt(surface, x, y).near(toRgba(color), 24) ? 1 : 0;
    }
  }
  return count;
}

// The longest prize setting the operator can make (ten places, each prize at its longest) still
// fits every game's prize panel.
TEST_F(LanedashLayout, EveryGamesPrizePanelFitsTheLongestPrizeSetting) {
  hub_.open("MainMenu");
  hub_.seconds(2);  // the cloud store is set up
  platform::Prizes longest;
  for (int place = 1; place <= 10; ++place)
    longest.places.push_back(
        std::string("Mağaza hediye çeki, 5000 TL değerinde").substr(0, platform::kMaxPrizeBytes));
  ASSERT_FALSE(platform::checkPrizes(longest));
  account::FireStoreManager::Instance(hub_.runtime())->prizes = longest;
  const auto check = [&](const char* scene, std::vector<const char*> panels) {
    SCOPED_TRACE(scene);
    if (hub_.runtime().activeSceneName() != scene) {
      hub_.runtime().loadScene(scene);
      hub_.frames(2);
    }
    for (const char* panel : panels) show(panel);
    for (const auto& cut : cutLabels()) {
      for (const char* prizeLabel : {"Message", "PrizesHint", "Prize"}) EXPECT_NE(cut, prizeLabel);
    }
    for (const char* panel : panels) show(panel, false);
  };
  check("MainMenu", {"RewardsPanel"});
  check("Start", {"RewardsPanel"});
  check("Splashrun", {"oneToTenPrizesPanel", "Prize"});
}

TEST_F(LanedashLayout, TheScoreAndTheLivesAreDrawnOverFallingBlocks) {
  hub_.open("Main");
  ASSERT_TRUE(hub_.harness().press("StartButton"));
  hub_.frames(2);
  const Rect score = engine::screenRectOf(*hub_.runtime().find("ScoreText"));
  const Rect hearts = engine::screenRectOf(*hub_.runtime().find("Heart0"));
  const engine::Color text = hub_.runtime().find("ScoreText")->get<engine::Label>()->color;
  const engine::Color heart = hub_.runtime().find("Heart0")->get<engine::Image>()->color;
  SurfacePtr clear = renderToSurface(hub_.runtime(), kWidth, kHeight);

  // Blocks right behind the score and the life icon (the camera shows 10 units, top at 5).
  auto world = [](Rect r) {
    return engine::Vec3{(r.center().x / engine::kReferenceWidth - 0.5f) * 5.625f,
                        5 - r.center().y / engine::kReferenceHeight * 10, 0};
  };
  auto shapes = lanedash::bigBlockTemplates();
  for (Rect r : {score, hearts}) {
    hub_.runtime().instantiate(shapes[0], world(r)).get<lanedash::Obstacle>()->speed = 0;
  }
  hub_.frames(1);
  SurfacePtr covered = renderToSurface(hub_.runtime(), kWidth, kHeight);
  EXPECT_GT(pixelsNear(*clear, score, text), 50);
  // Only the blended edges of the glyphs may differ a little over another background.
  EXPECT_GE(pixelsNear(*covered, score, text), pixelsNear(*clear, score, text) * 97 / 100);
  EXPECT_GE(pixelsNear(*covered, hearts, heart), pixelsNear(*clear, hearts, heart) * 97 / 100);
}

TEST_F(LanedashLayout, ShopPicturesShowTheirOwnColoursAndThePopupHasItsCard) {
  hub_.open("MainMenu");
  ASSERT_TRUE(hub_.harness().press("ShopButton"));
  hub_.frames(1);
  SurfacePtr shop = renderToSurface(hub_.runtime(), kWidth, kHeight);
  auto colourAt = [&](SDL_Surface& surface, engine::Vec2 reference) {
    engine::Vec2 at = Letterbox::fit(kWidth, kHeight).toWindow(reference);
    return pixelAt(surface, static_cast<int>(at.x), static_cast<int>(at.y));
  };
  auto pictureOf = [&](const std::string& item) {
    return engine::screenRectOf(*hub_.runtime().find(item)->findChild("Picture")).center();
  };
  const auto swatches = lanedash::backgroundColors();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(colourAt(*shop, pictureOf("BackgroundItem" + std::to_string(i))).near(toRgba(swatches[i]), 3))
        << "swatch " << i << " reads " << colourAt(*shop, pictureOf("BackgroundItem" + std::to_string(i)));
  }
  const auto skins = lanedash::characterSkinColors();
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(colourAt(*shop, pictureOf("CharacterItem" + std::to_string(i))).near(toRgba(skins[i]), 3))
        << "character " << i;
  }

  ASSERT_TRUE(hub_.harness().press("CharacterItem2"));
  hub_.frames(1);
  SurfacePtr popup = renderToSurface(hub_.runtime(), kWidth, kHeight);
  const engine::Object& card = *hub_.runtime().find("CharacterPopup")->findChild("PopupCard");
  const Rect message = engine::screenRectOf(*hub_.runtime().find("CharacterPopup")->findChild("Message"));
  EXPECT_TRUE(
      colourAt(*popup, {message.x + 4, message.y + 4}).near(toRgba(card.get<engine::Image>()->color), 3))
      << "the message lies on its card";
}

// The vertical extent of the ink (pixels unlike the card) in a reference rectangle.
std::optional<std::pair<int, int>> inkRows(SDL_Surface& surface, Rect reference, engine::Color card) {
  const Rect r = Letterbox::fit(surface.w, surface.h).toWindow(reference);
  std::optional<std::pair<int, int>> rows;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      if (pixelAt(surface, x, y).near(toRgba(card), 30)) continue;
      if (!rows) rows = {y, y};
      rows->second = y;
    }
  }
  return rows;
}

TEST_F(LanedashLayout, RankingNamesAndScoresShareTheirRowsAtAnyNumberOfEntries) {
  hub_.open("MainMenu");
  ASSERT_TRUE(hub_.harness().press("RankingButton"));
  hub_.frames(1);
  const engine::Color card = hub_.runtime().find("RankingCard")->get<engine::Image>()->color;
  for (int entries : {1, 5, 10}) {
    SCOPED_TRACE(entries);
    // The labels as the store fills them: names of places 1 to 3 one a label, then the rest.
    auto text = [&](const char* name) -> std::string& {
      return hub_.runtime().find(name)->get<engine::Label>()->text;
    };
    for (const char* name :
         {"FirstPlaceText", "SecondPlaceText", "ThirdPlaceText", "OtherPlacesText", "ScoresText"}) {
      text(name).clear();
    }
    const char* nameLabels[] = {"FirstPlaceText", "SecondPlaceText", "ThirdPlaceText"};
    for (int i = 0; i < entries; ++i) {
      text(i < 3 ? nameLabels[i] : "OtherPlacesText") += "Oyuncu" + std::to_string(i + 1) + "\n\n";
      text("ScoresText") += std::to_string(1000 - 37 * i) + "\n\n";
    }
    hub_.frames(1);
    SurfacePtr picture = renderToSurface(hub_.runtime(), kWidth, kHeight);
    for (int row = 1; row <= 10; ++row) {
      SCOPED_TRACE(row);
      const std::string n = std::to_string(row);
      auto place = inkRows(*picture, engine::screenRectOf(*hub_.runtime().find("Place" + n)), card);
      auto name = inkRows(*picture, engine::screenRectOf(*hub_.runtime().find("Name" + n)), card);
      auto score = inkRows(*picture, engine::screenRectOf(*hub_.runtime().find("Score" + n)), card);
      ASSERT_TRUE(place);
      EXPECT_EQ(name.has_value(), row <= entries);
      EXPECT_EQ(score.has_value(), row <= entries);
      if (!name || !score) continue;
      // The same line: the baselines of the digits and of the name meet within a pixel or two.
      EXPECT_NEAR(name->second, place->second, 4);
      EXPECT_NEAR(score->second, place->second, 2);
    }
  }
}

}  // namespace
}  // namespace desktop::test
