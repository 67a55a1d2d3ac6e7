// Every Splashrun screen keeps its controls and texts out of the advertising banner's strip,
// where a press would belong to the banner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "splashrun/ui_build.h"
#include "tests/splashrun/splashrun_fixture.h"

namespace splashrun {
namespace {

using test::SplashrunProcess;

// The shown elements (full-screen shades aside) that reach into the banner.
std::vector<std::string> underTheBanner(engine::Runtime& rt) {
  // The strip lies at the high end of y, so an element reaches into it once y plus height passes
  // this value. One that ends exactly on it is still accepted.
  const float bannerTop = engine::kReferenceHeight - ui::kBannerHeight;
  std::vector<std::string> found;
  for (engine::Object* object : rt.ui().drawOrder()) {
    const engine::Rect r = engine::screenRectOf(*object);
    // Anything as tall as the reference screen counts as a shade. Each entry of the draw order is
    // judged by its own rectangle, so skipping a shade does not excuse what is drawn on it.
    // Rectangles without an area cannot be seen and are skipped too.
    if (r.height >= engine::kReferenceHeight || r.width <= 0 || r.height <= 0) continue;
    if (auto* label = object->get<engine::Label>(); label && label->text.empty()) continue;
    if (r.y + r.height > bannerTop) found.push_back(object->name());
  }
  return found;
}

TEST(SplashrunLayout, NoScreenReachesIntoTheBanner) {
  SplashrunProcess p;
  p.open();
  Level_Manager_Script& m = *p.manager();
  EXPECT_TRUE(underTheBanner(p.runtime).empty()) << "start panel and welcome";
  // The pop-up has been measured together with the start panel. It is put away so that its
  // elements do not count against the screens checked below.
  if (m.popUpMenu) m.popUpMenu->setActive(false);
  ASSERT_TRUE(p.harness.press("Start_Panels"));
  p.harness.frames(1);

  struct Screen {
    const char* name;
    // A pointer to member lets the table stay constant, while the panel itself is looked up in the
    // manager when its turn comes.
    engine::Ref<engine::Object> Level_Manager_Script::*panel;
  };
  const Screen screens[] = {{"menu", &Level_Manager_Script::Play_Panel},
                            {"selection", &Level_Manager_Script::Shop_Panel},
                            {"ranking", &Level_Manager_Script::RankPanel},
                            {"ask for a video", &Level_Manager_Script::rankForWatchAdPanel},
                            {"prizes", &Level_Manager_Script::oneToTenPrizesPanel},
                            {"pause", &Level_Manager_Script::Pause_Panel},
                            {"game over", &Level_Manager_Script::Continue_Panel},
                            {"signed in", &Level_Manager_Script::zatenGirisYaptinPanel},
                            {"tutorial", &Level_Manager_Script::Tutorial_Image},
                            {"run hud", &Level_Manager_Script::Run_Hud}};
  // The panels are switched on directly instead of being reached by play, and each is switched off
  // again at the end of its turn so that its elements are not reported under the next screen's
  // name.
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    engine::Ref<engine::Object>& panel = m.*screen.panel;
    ASSERT_TRUE(panel);
    panel->setActive(true);
    // The game over shows both reward buttons at some point; the run shows a bonus button.
    if (m.multipleScoreButton) m.multipleScoreButton->setActive(true);
    for (auto& bonus : m.Bonus_Character_Buttons) bonus->setActive(true);
    p.harness.frames(1);
    const auto found = underTheBanner(p.runtime);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(found.empty()) << found.front();
    panel->setActive(false);
  }
}

// The run's HUD, with its pause button, belongs to a run: the menu and the selection screen
// show none of it, so losing the window's focus there pauses nothing.
TEST(SplashrunLayout, TheRunHudAppearsWithThePlayButton) {
  SplashrunProcess p;
  p.settings.setInt("Tutorial_Index", 1);
  p.open();
  // Absence from find() stands for "not shown" here: the same name is found further down, once
  // Play has been pressed.
  EXPECT_FALSE(p.runtime.find("PauseButton"));
  ASSERT_TRUE(p.harness.press("Start_Panels"));
  ASSERT_TRUE(p.harness.press("ShopButton"));
  p.harness.frames(1);
  EXPECT_FALSE(p.runtime.find("PauseButton"));
  EXPECT_FALSE(p.runtime.find("HighScore_Text"));
  ASSERT_TRUE(p.harness.press("SelectButton"));
  ASSERT_TRUE(p.harness.press("PlayButton"));
  p.harness.frames(1);
  EXPECT_TRUE(p.runtime.find("HighScore_Text"));
  ASSERT_TRUE(p.harness.press("PauseButton"));
  // A time scale of zero is the pause itself, which proves that the button works and is not merely
  // drawn.
  EXPECT_EQ(p.runtime.timeScale(), 0);
}

TEST(SplashrunLayout, TheWelcomeAsksToSignUpOnlyAPlayerNotSignedIn) {
  for (bool signedIn : {false, true}) {
    SCOPED_TRACE(signedIn);
    SplashrunProcess p;
    // The sign-in has to come before open(), because the welcome text is read right after the
    // scene opens.
    if (signedIn) p.signIn("ayse");
    p.open();
    engine::Object* text = p.runtime.find("PopUpText");
    ASSERT_NE(text, nullptr);
    // "Kaydol" is Turkish for "sign up". One equality covers both directions: the text must start
    // with it for a signed-out player and must not for a signed-in one.
    EXPECT_EQ(text->get<engine::Label>()->text.starts_with("Kaydol"), !signedIn);
  }
}

}  // namespace
}  // namespace splashrun

namespace splashrun {
namespace {

TEST(SplashrunLayout, TheSelectionScreenNamesTheBrowsedCharacterAndCity) {
  SplashrunProcess p;
  // Character 1 is ECE, so two steps left go to 0 and then wrap round to the last entry, MERT. The
  // city has nothing stored and starts at 0, so a single step left already wraps to its last
  // entry.
  p.settings.setInt("CharacterSelected", 1);
  p.open();
  auto text = [&](const char* name) { return p.runtime.find(name)->get<engine::Label>()->text; };
  ASSERT_TRUE(p.harness.press("Start_Panels"));
  ASSERT_TRUE(p.harness.press("ShopButton"));
  p.harness.frames(1);
  EXPECT_EQ(text("CharacterName"), "ECE");
  EXPECT_EQ(text("CityName"), "SAHİL");
  ASSERT_TRUE(p.harness.press("CharacterLeft"));
  ASSERT_TRUE(p.harness.press("CharacterLeft"));
  ASSERT_TRUE(p.harness.press("CityLeft"));
  p.harness.frames(1);
  EXPECT_EQ(text("CharacterName"), "MERT");
  EXPECT_EQ(text("CityName"), "KASABA");
}

}  // namespace
}  // namespace splashrun

namespace splashrun {
namespace {

// The store appends its answer to the panel's source labels; each entry lands in its own row,
// beside its place number, at any number of entries.
TEST(SplashrunLayout, RankingNamesAndScoresShareTheirRowsWithThePlaces) {
  SplashrunProcess p;
  p.open();
  p.manager()->RankPanel->setActive(true);
  // The reference lets one helper both fill the source labels and read the rows. Neither pointer
  // is checked, so the name must exist and its object must hold a label.
  auto text = [&](const std::string& name) -> std::string& {
    return p.runtime.find(name)->get<engine::Label>()->text;
  };
  const char* sources[] = {"FirstPlaceText", "SecondPlaceText", "ThirdPlaceText", "OtherPlacesText"};
  // One entry fills only the first place, five spill over into the shared label, and ten fill
  // every row.
  for (int entries : {1, 5, 10}) {
    SCOPED_TRACE(entries);
    // The entries are appended below, so without clearing, the second round would still begin with
    // the entry of the first.
    for (const char* name : sources) text(name).clear();
    text("ScoresText").clear();
    for (int i = 0; i < entries; ++i) {
      // The first three entries have a label each, and all later ones share sources[3]. With five
      // entries that label holds "Ayşe_4" and "Ayşe_5", each followed by two line breaks; the
      // break after the last one must not produce a further row.
      text(sources[i < 3 ? i : 3]) += "Ayşe_" + std::to_string(i + 1) + "\n\n";
      text("ScoresText") += std::to_string(900 - 40 * i) + "\n\n";
    }
    p.harness.frames(1);
    for (int row = 1; row <= 10; ++row) {
      SCOPED_TRACE(row);
      const std::string n = std::to_string(row);
      // Rows beyond the last entry keep their place number but must have an empty name and score,
      // also when the store sent a single entry.
      const bool filled = row <= entries;
      EXPECT_EQ(text("Place" + n), n + ".");
      EXPECT_EQ(text("Name" + n), filled ? "Ayşe_" + n : "");
      // Rows count from 1 and entries from 0, so row 3 expects 900 - 40 * 2 = 820.
      EXPECT_EQ(text("Score" + n), filled ? std::to_string(900 - 40 * (row - 1)) : "");
      const engine::Rect place = engine::screenRectOf(*p.runtime.find("Place" + n));
      for (const char* column : {"Name", "Score"}) {
        const engine::Rect cell = engine::screenRectOf(*p.runtime.find(column + n));
        // Equal y and height put the cell on the same line as its place number, and a greater x
        // puts it to the right of that number.
        EXPECT_FLOAT_EQ(cell.y, place.y) << column;
        EXPECT_FLOAT_EQ(cell.height, place.height) << column;
        EXPECT_GT(cell.x, place.x) << column;
      }
    }
  }
  // The source labels keep their text after the rows are filled, so their colour has to be fully
  // transparent or the ranking would be drawn twice.
  for (const char* name : {"FirstPlaceText", "OtherPlacesText", "ScoresText"})
    EXPECT_EQ(p.runtime.find(name)->get<engine::Label>()->color.a, 0) << name << " draws nothing";
}

}  // namespace
}  // namespace splashrun
