/*
 * Puts scores in the cloud, shows the menu's ranking panel and checks the texts it ends up with:
 * names, scores, the player's own line and the player's place. showRanking carries the common
 * path: it writes the documents, activates the panel, asks the store for the Lanedash ranking and
 * settles so that the answer has arrived. A further request adds to what the panel shows, and
 * hiding and showing it starts afresh. The last two tests ask for no ranking: one checks the
 * wording of the place line, the other lays out rows on a card built by hand.
 */
#include <gtest/gtest.h>

#include "account/ranking_rows.h"
#include "engine/ui/ui_rect.h"
#include "tests/account/account_process.h"

namespace account::test {
namespace {

// Only the nickname and score vary; the e-mail follows from the nickname and the game time is
// fixed, as no test here depends on it.
platform::Fields scoreFields(const std::string& nickname, std::int32_t score) {
  return {{"nickname", nickname}, {"email", nickname + "@example.org"}, {"score", score}, {"gametime", 12}};
}

// Each entry of a ranking column followed by a blank line.
std::string column(const std::vector<std::string>& entries) {
  // The last entry gets its blank line too: {"20", "10"} becomes "20\n\n10\n\n".
  std::string text;
  for (const std::string& entry : entries) text += entry + "\n\n";
  return text;
}

// The menu with the ranking panel shown, after `documents` Lanedash scores went to the cloud.
class RankingTest : public AccountTest {
 protected:
  // prepare runs after the scores are written, in the same callback, so a test can add settings or
  // a session of its own.
  std::unique_ptr<AppProcess> showRanking(int documents,
                                          const std::function<void(AppProcess&)>& prepare = {}) {
    auto app = startProcess({.signInSceneShown = false}, "phone", [&](AppProcess& process) {
      // Scores 10, 20, ... so that the place order is the reverse of the writing order.
      for (int n = 1; n <= documents; ++n)
        process.putCloudDocument("lanedash", "p" + std::to_string(n),
                                 scoreFields("p" + std::to_string(n), n * 10));
      if (prepare) prepare(process);
    });
    EXPECT_EQ(app->runtime.activeSceneName(), "MainMenu");
    for (engine::Object* root : app->runtime.roots()) {
      if (root->name() == "RankPanel") root->setActive(true);
    }
    RankCanvas* panel = RankCanvas::Instance(app->runtime);
    // EXPECT and an explicit return, because ASSERT works only in functions that return void.
    EXPECT_NE(panel, nullptr);
    if (!panel) return app;
    // The panel has been activated by now; the answer is written into its labels while the app
    // settles.
    app->store().NewRanking(app->store().lanedash);
    app->settle();
    return app;
  }

  // Indices 0 to 2 hold the first three places, one label each; index 3 holds places four to ten
  // together.
  static std::string text(AppProcess& app, std::size_t place) {
    return RankCanvas::Instance(app.runtime)->rankingTexts[place]->text;
  }
  static std::string scores(AppProcess& app) { return RankCanvas::Instance(app.runtime)->scoreTexts->text; }
};

// p2 has 20 points and p1 has 10, so the later document comes first. The labels for places without
// a document stay empty.
TEST_F(RankingTest, TwoDocumentsFillTheFirstTwoPlaces) {
  auto app = showRanking(2);
  EXPECT_EQ(text(*app, 0), column({"p2"}));
  EXPECT_EQ(text(*app, 1), column({"p1"}));
  EXPECT_EQ(text(*app, 2), "");
  EXPECT_EQ(text(*app, 3), "");
  EXPECT_EQ(scores(*app), column({"20", "10"}));
  EXPECT_TRUE(app->logged("nickname p2"));
  EXPECT_TRUE(app->logged("score 20"));
  EXPECT_FALSE(app->logged("gametime"));
}

TEST_F(RankingTest, TwelveDocumentsShowTheTopTenWithPlacesFourToTenInOneColumn) {
  auto app = showRanking(12);
  EXPECT_EQ(text(*app, 0), column({"p12"}));
  EXPECT_EQ(text(*app, 1), column({"p11"}));
  EXPECT_EQ(text(*app, 2), column({"p10"}));
  // With 12 documents p12 leads with 120; p2 and p1, with 20 and 10, fall outside the ten and
  // appear nowhere.
  EXPECT_EQ(text(*app, 3), column({"p9", "p8", "p7", "p6", "p5", "p4", "p3"}));
  EXPECT_EQ(scores(*app), column({"120", "110", "100", "90", "80", "70", "60", "50", "40", "30"}));

  // A second request while the panel stays shown writes the list again below the first.
  app->store().NewRanking(app->store().lanedash);
  app->settle();
  EXPECT_EQ(text(*app, 0), column({"p12", "p12"}));
  // Showing the panel again clears it.
  RankCanvas* panel = RankCanvas::Instance(app->runtime);
  panel->object().setActive(false);
  panel->object().setActive(true);
  EXPECT_EQ(text(*app, 0), "");
  EXPECT_EQ(scores(*app), "");
}

TEST_F(RankingTest, ThePlayersOwnLineComesFromTheDevice) {
  struct Case {
    const char* device;
    std::optional<std::string> nickname;
    std::optional<int> best;
    std::string playerText;
    std::string scoreText;
  };
  const Case cases[] = {{"empty", std::nullopt, std::nullopt, "PLAYER", "0"},
                        {"signed up", "Kartal", 77, "Kartal", "77"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    auto app = showRanking(2, [&](AppProcess& process) {
      base::Settings& settings = process.runtime.settings();
      if (c.nickname) settings.setString("username", *c.nickname);
      // The panel's own game (Lanedash here) decides whose best is shown; another game's is not.
      if (c.best) settings.setInt("Lanedash_Highscore", *c.best);
      // Set in both cases, so 999 would show up if the panel read another game's best, even on the
      // device that has none for Lanedash.
      settings.setInt("Highscore", 999);
    });
    RankCanvas* panel = RankCanvas::Instance(app->runtime);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->playerText->text, c.playerText);
    EXPECT_EQ(panel->scoreText->text, c.scoreText);
  }
}

// The cloud holds scores of 10 and 20. A best of 15 has one score above it and gives place 2; 25
// has none above it and gives place 1. Without a session or with a best of 0 the line stays empty.
TEST_F(RankingTest, ThePlayersPlaceIsAskedWithTheRankingWhenSignedInWithAScore) {
  struct Case {
    const char* device;
    bool signedIn;
    int best;
    std::string placeText;
  };
  const Case cases[] = {{"signed in, second best", true, 15, "SIRAN: 2."},
                        {"signed in, above all", true, 25, "SIRAN: 1."},
                        {"signed in, no score yet", true, 0, ""},
                        {"signed out", false, 15, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    auto app = showRanking(2, [&](AppProcess& process) {
      base::Settings& settings = process.runtime.settings();
      if (c.signedIn) process.holdSession("Kartal", "kartal@example.org");
      settings.setInt("Lanedash_Highscore", c.best);
    });
    RankCanvas* panel = RankCanvas::Instance(app->runtime);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->placeText, c.placeText);
    // Shown again, the panel forgets the place until the store answers anew.
    panel->object().setActive(false);
    panel->object().setActive(true);
    EXPECT_EQ(panel->placeText, "");
  }
}

// The final dot belongs to the ordinal, not to the grouping: 1234 is grouped as 1.234 and then
// closed with a dot.
TEST(PlaceLineTest, GroupsThousandsWithDots) {
  const std::pair<std::size_t, const char*> cases[] = {{1, "SIRAN: 1."},
                                                       {999, "SIRAN: 999."},
                                                       {1234, "SIRAN: 1.234."},
                                                       {100000, "SIRAN: 100.000."},
                                                       {1000000, "SIRAN: 1.000.000."}};
  for (const auto& [place, line] : cases) EXPECT_EQ(placeLine(place), line);
}

// The rows of a panel built as the games build theirs: the place line is made just below the last
// row, in the rows' style, and shows the place the store gave.
TEST_F(RankingTest, RankingRowsShowThePlaceBelowTheLast) {
  auto app = startProcess({.signInSceneShown = false}, "phone");
  engine::Runtime& rt = app->runtime;
  engine::Object& card = rt.createObject("Card");
  card.add<engine::UiRect>();
  auto& canvas = card.add<RankCanvas>();
  auto& rows = card.add<RankingRows>();
  rows.source = canvas;
  // Makes one label at the given position. Names stand at 300 and are white, scores stand at 700
  // and are black, so the checks below can tell from which column the place line took its position
  // and its colour.
  const auto cell = [&](const std::string& name, float left, float top) {
    engine::Object& object = rt.createObject(name, &card);
    auto& rect = object.add<engine::UiRect>();
    rect.anchor = {0, 0};
    rect.offset = {left, top};
    rect.size = {300, 90};
    auto& label = object.add<engine::Label>();
    label.fontSize = 40;
    label.color = left < 500 ? engine::Color::white() : engine::Color::black();
    return engine::Ref<engine::Label>(label);
  };
  for (std::size_t row = 0; row < RankingRows::kRows; ++row) {
    // Rows are 90 apart, so the tops run from 200 for row 0 to 1010 for row 9.
    const float top = 200 + 90 * static_cast<float>(row);
    rows.names[row] = cell("Name" + std::to_string(row), 300, top);
    rows.scores[row] = cell("Score" + std::to_string(row), 700, top);
  }
  // Set by hand in place of a store's answer, since this test is only about the layout.
  canvas.placeText = "SIRAN: 1.234.";
  app->settle();
  // The test never creates this object; it has to come from the rows component while the app
  // settles.
  engine::Object* line = rt.find("PlaceText");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->parent(), &card);
  // The step is counted in row heights from the last row: 1010 plus 90 times kPlaceStep.
  EXPECT_FLOAT_EQ(line->get<engine::UiRect>()->offset.y, 200 + 90 * (9 + RankingRows::kPlaceStep));
  EXPECT_FLOAT_EQ(line->get<engine::UiRect>()->offset.x, 300);
  const auto* label = line->get<engine::Label>();
  EXPECT_EQ(label->text, "SIRAN: 1.234.");
  EXPECT_FLOAT_EQ(label->fontSize, 40);
  EXPECT_EQ(label->color, engine::Color::black());  // the scores' colour
}

}  // namespace
}  // namespace account::test
