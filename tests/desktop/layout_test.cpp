// The Lanedash screens as a player sees them: nothing under the banner, text that fits its
// label, the HUD over the falling blocks and a ranking whose rows line up, on real pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "account/fire_store_manager.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "lanedash/blocks.h"
#include "lanedash/bonus.h"
#include "lanedash/obstacle.h"
#include "lanedash/skins.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/text_meter.h"

namespace desktop::test {
namespace {

using engine::Rect;

// Checks the Lanedash screens by geometry and by pixels. The geometric checks walk the UI in draw
// order and collect the names of elements that break a rule, so a failed comparison with an empty
// list prints the culprits. The pixel checks render the hub into a surface, map reference
// rectangles to window pixels through the letterbox and then count, sample or bound the colours
// found there. In both kinds a test first brings the hub to the wanted screen and runs a frame,
// because the measurements read the current state of the UI.
bool fillsTheScreen(const Rect& r) {
  return r.width >= engine::kReferenceWidth && r.height >= engine::kReferenceHeight;
}

// The comparisons are strict, so rectangles that merely touch do not overlap: one that ends at 100
// is clear of one that starts at 100.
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
      // A rectangle without area has to be skipped here, because overlaps would still report one
      // whose position lies inside the banner.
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
      // Given a width, the meter wraps the text as the label would, so the image height reflects
      // the number of lines needed.
      const TextImage* image = meter.draw(*label, r.width);
      // The image is measured in window pixels and the rectangle in reference units, hence the
      // scale; the extra pixel absorbs rounding. At a scale of 0.5, a label 100 units high would
      // allow an image of up to 51 pixels.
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
  // The empty name stands for the bare menu. Each panel is hidden again after its checks, so the
  // panels are measured one at a time.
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
    // Hidden on every pass, its own included, where the next line shows it again. The pass with
    // the empty name therefore measures the play screen with no panel over it.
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
  // The rectangle must lie inside the picture, since pixelAt reads memory without checking bounds.
  // The tolerance of 24 per channel also counts slightly blended pixels as the colour.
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

// The ink colour of a HUD element: a label's text, an icon's picture, a button's caption.
engine::Color inkOf(engine::Object& object) {
  if (auto* label = object.get<engine::Label>()) return label->color;
  if (auto* image = object.get<engine::Image>(); image && !object.get<engine::Button>()) return image->color;
  return object.findChild("Text")->get<engine::Label>()->color;
}

// Every element of the HUD keeps its ink over a block or a bonus right behind it: the world is
// drawn under the interface, whatever its sorting orders.
TEST_F(LanedashLayout, TheHudIsDrawnOverFallingBlocksAndBonuses) {
  hub_.open("Main");
  ASSERT_TRUE(hub_.harness().press("StartButton"));
  hub_.frames(2);
  const char* hud[] = {"ScoreText",   "HighscoreCaption", "HighscoreText", "Heart0",
                       "LifeCaption", "LifeText",         "PauseButton"};
  std::vector<Rect> rects;
  for (const char* name : hud) rects.push_back(engine::screenRectOf(*hub_.runtime().find(name)));
  SurfacePtr clear = renderToSurface(hub_.runtime(), kWidth, kHeight);

  // Right behind each element (the camera shows 10 units, top at 5).
  auto world = [](Rect r) {
    return engine::Vec3{(r.center().x / engine::kReferenceWidth - 0.5f) * 5.625f,
                        5 - r.center().y / engine::kReferenceHeight * 10, 0};
  };
  const auto blocks = lanedash::bigBlockTemplates();
  const auto bonuses = lanedash::bonusTemplates();
  for (const auto* shapes : {&blocks, &bonuses}) {
    SCOPED_TRACE(shapes == &blocks ? "blocks" : "bonuses");
    std::vector<engine::Ref<engine::Object>> placed;
    for (const Rect& r : rects) {
      engine::Object& copy = hub_.runtime().instantiate((*shapes)[0], world(r));
      if (auto* block = copy.get<lanedash::Obstacle>()) block->speed = 0;
      if (auto* bonus = copy.get<lanedash::Bonus>()) bonus->speed = 0;
      placed.emplace_back(copy);
    }
    hub_.frames(1);
    SurfacePtr covered = renderToSurface(hub_.runtime(), kWidth, kHeight);
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const engine::Color ink = inkOf(*hub_.runtime().find(hud[i]));
      const int before = pixelsNear(*clear, rects[i], ink);
      EXPECT_GT(before, 20) << hud[i];
      // Only the blended edges of the glyphs may differ over another background (a tenth of a
      // small caption's ink); a shape drawn over the text would take most of it.
      EXPECT_GE(pixelsNear(*covered, rects[i], ink), before * 90 / 100) << hud[i];
    }
    for (auto& copy : placed) {
      if (copy) hub_.runtime().destroy(*copy);
    }
    hub_.frames(1);
  }
}

// sRGB relative luminance and contrast ratio, as the web's accessibility guidelines define them.
double luminance(engine::Color c) {
  auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
double contrast(engine::Color a, engine::Color b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
engine::Color over(engine::Color top, engine::Color under) {
  return {top.r * top.a + under.r * (1 - top.a), top.g * top.a + under.g * (1 - top.a),
          top.b * top.a + under.b * (1 - top.a), 1};
}

bool contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
         inner.x + inner.width <= outer.x + outer.width + 0.5f &&
         inner.y + inner.height <= outer.y + outer.height + 0.5f;
}

// What lies under a label: the interface's images drawn before it over its whole rectangle,
// over a world of the given colour. A button's image counts with its own colour.
engine::Color backdropOf(engine::Runtime& rt, engine::Object& labelObject, engine::Color world) {
  const Rect area = engine::screenRectOf(labelObject);
  engine::Color backdrop = world;
  for (engine::Object* object : rt.ui().drawOrder()) {
    if (object == &labelObject) break;
    auto* image = object->get<engine::Image>();
    if (!image || !image->enabled() || !contains(engine::screenRectOf(*object), area)) continue;
    engine::Color color = image->color;
    if (auto* button = object->get<engine::Button>()) {
      color = {color.r * button->normalColor.r, color.g * button->normalColor.g,
               color.b * button->normalColor.b, color.a * button->normalColor.a};
    }
    backdrop = over(color, backdrop);
  }
  return backdrop;
}

// The HUD in play, as a player reads it: no two texts on top of each other, and every text at
// 3:1 or better against what lies under it, whatever the world shows there (black or white, the
// backgrounds the shop offers, the blocks, the bonuses and the character).
TEST_F(LanedashLayout, HudTextsInPlayNeverOverlapAndReadAtThreeToOne) {
  hub_.open("Main");
  ASSERT_TRUE(hub_.harness().press("StartButton"));
  hub_.frames(2);
  // The two notices of play made visible: the used extra life and a caught bonus.
  for (const char* notice : {"LastLifeText", "FloatingBonusText"}) {
    hub_.runtime().find(notice)->get<engine::Label>()->color.a = 1;
  }
  hub_.frames(1);
  std::vector<engine::Color> worlds = {{0, 0, 0, 1}, {1, 1, 1, 1}};
  for (engine::Color c : lanedash::backgroundColors()) worlds.push_back(c);
  for (engine::Color c : lanedash::characterSkinColors()) worlds.push_back(c);
  worlds.push_back(hub_.runtime().find("Main Camera")->get<engine::Camera>()->backgroundColor);

  std::vector<engine::Object*> texts;
  for (engine::Object* object : hub_.runtime().ui().drawOrder()) {
    auto* label = object->get<engine::Label>();
    if (label && label->enabled() && !label->text.empty() && label->color.a > 0) texts.push_back(object);
  }
  ASSERT_GE(texts.size(), 10u);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    engine::Object& text = *texts[i];
    SCOPED_TRACE(text.name());
    const Rect r = engine::screenRectOf(text);
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      EXPECT_FALSE(overlaps(r, engine::screenRectOf(*texts[j]))) << "overlaps " << texts[j]->name();
    }
    const engine::Color ink = text.get<engine::Label>()->color;
    double worst = 1e9;
    for (engine::Color world : worlds)
      worst = std::min(worst, contrast(ink, backdropOf(hub_.runtime(), text, world)));
    EXPECT_GE(worst, 3.0);
  }
}

TEST_F(LanedashLayout, ShopPicturesShowTheirOwnColoursAndThePopupHasItsCard) {
  hub_.open("MainMenu");
  ASSERT_TRUE(hub_.harness().press("ShopButton"));
  hub_.frames(1);
  SurfacePtr shop = renderToSurface(hub_.runtime(), kWidth, kHeight);
  // The mapping uses the default window size, so the surface passed in must have been rendered at
  // that size.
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
  // Samples a point just inside the corner of the message, where the card should show through
  // beside the text; a glyph at that spot would change the colour read.
  EXPECT_TRUE(
      colourAt(*popup, {message.x + 4, message.y + 4}).near(toRgba(card.get<engine::Image>()->color), 3))
      << "the message lies on its card";
}

// The vertical extent of the ink (pixels unlike the card) in a reference rectangle.
std::optional<std::pair<int, int>> inkRows(SDL_Surface& surface, Rect reference, engine::Color card) {
  // Returns the first and last row holding ink, or nothing if the rectangle shows only the card.
  // The first row is set once and the second moves down with each ink pixel: ink on rows 12, 13
  // and 20 gives 12 and 20. Pixels within 30 of the card's colour count as card, so faint glyph
  // edges do not stretch the extent.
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
    // The texts are built by appending, so whatever an earlier pass or the hub left in them must
    // go first.
    for (const char* name :
         {"FirstPlaceText", "SecondPlaceText", "ThirdPlaceText", "OtherPlacesText", "ScoresText"}) {
      text(name).clear();
    }
    const char* nameLabels[] = {"FirstPlaceText", "SecondPlaceText", "ThirdPlaceText"};
    // With 5 entries, the first three names go to labels of their own and the other two share
    // OtherPlacesText, while all five scores, from 1000 down to 852, share ScoresText. Each entry
    // ends with a blank line.
    for (int i = 0; i < entries; ++i) {
      text(i < 3 ? nameLabels[i] : "OtherPlacesText") += "Oyuncu" + std::to_string(i + 1) + "\n\n";
      text("ScoresText") += std::to_string(1000 - 37 * i) + "\n\n";
    }
    // The checks below measure the separate Name and Score rows, not the labels just filled, so a
    // frame has to pass for the rows to take up the new texts.
    hub_.frames(1);
    SurfacePtr picture = renderToSurface(hub_.runtime(), kWidth, kHeight);
    for (int row = 1; row <= 10; ++row) {
      SCOPED_TRACE(row);
      const std::string n = std::to_string(row);
      auto place = inkRows(*picture, engine::screenRectOf(*hub_.runtime().find("Place" + n)), card);
      auto name = inkRows(*picture, engine::screenRectOf(*hub_.runtime().find("Name" + n)), card);
      auto score = inkRows(*picture, engine::screenRectOf(*hub_.runtime().find("Score" + n)), card);
      ASSERT_TRUE(place);
      // Place numbers are expected in all ten rows, but names and scores only as far as there are
      // entries; text left over from another filling would show up here as ink.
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
