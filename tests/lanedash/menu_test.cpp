#include <gtest/gtest.h>

#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "lanedash/ui_controller_lanedash.h"
#include "tests/lanedash/lanedash_fixture.h"

namespace lanedash {
namespace {

using test::LanedashProcess;

// The banner is hidden before every later load, so its being visible at the end is owed to the
// last load and not left over from the first.
TEST(MenuTest, OpeningInterstitialComesOncePerProcessAndTheBannerAtEveryLoad) {
  LanedashProcess p;
  p.open("MainMenu");
  EXPECT_EQ(p.ads.interstitialsShown(), 1);
  EXPECT_TRUE(p.ads.bannerVisible());

  for (const char* scene : {"Main", "MainMenu", "MainMenu"}) {
    p.ads.hideBanner();
    p.open(scene);
  }
  EXPECT_EQ(p.ads.interstitialsShown(), 1);
  EXPECT_TRUE(p.ads.bannerVisible());

  // A new run of the app shows it again.
  LanedashProcess next;
  next.open("MainMenu");
  EXPECT_EQ(next.ads.interstitialsShown(), 1);
}

TEST(MenuTest, ShowsTheStoredBestAndNicknameOrPlayer) {
  LanedashProcess p;
  p.open("MainMenu");
  EXPECT_EQ(p.runtime.find("NicknameText")->get<engine::Label>()->text, "PLAYER");
  EXPECT_EQ(p.runtime.find("HighscoreText")->get<engine::Label>()->text, "0");

  p.settings.setString("username", "ayse");
  p.settings.setInt("Lanedash_Highscore", 42);
  p.open("MainMenu");
  EXPECT_EQ(p.runtime.find("NicknameText")->get<engine::Label>()->text, "ayse");
  EXPECT_EQ(p.runtime.find("HighscoreText")->get<engine::Label>()->text, "42");
}

TEST(MenuTest, SignUpControlOpensTheSignUpSceneOnlyForAPlayerNotSignedIn) {
  LanedashProcess p;
  p.settings.setInt("LoggedIn", 1);
  p.open("MainMenu");
  // Counted after the menu has opened, so the opening interstitial is already included and only
  // ads caused by the control show up as a difference.
  const int interstitials = p.ads.interstitialsShown();
  ASSERT_TRUE(p.harness.press("KaydolButton"));
  p.harness.frames(2);
  EXPECT_TRUE(p.runtime.find("ZatenGirisYaptinPanel"));
  EXPECT_EQ(p.runtime.activeSceneName(), "MainMenu");
  EXPECT_EQ(p.ads.interstitialsShown(), interstitials);

  // Clears the signed-in flag with everything else, so the same control now leads to the other
  // scene and brings one interstitial.
  p.settings.deleteAll();
  p.open("MainMenu");
  ASSERT_TRUE(p.harness.press("KaydolButton"));
  p.harness.frames(1);
  EXPECT_EQ(p.runtime.activeSceneName(), "Login 3");
  EXPECT_EQ(p.ads.interstitialsShown(), interstitials + 1);
}

}  // namespace
}  // namespace lanedash

namespace lanedash {
namespace {

// The menu's panels lie over its controls: a press inside a shown panel belongs to the panel,
// never to a menu control under it.
TEST(MenuTest, ShownPanelsTakeThePressesOverTheMenuControls) {
  LanedashProcess p;
  p.open("MainMenu");
  struct Case {
    const char* opener;
    const char* panel;
    const char* close;
  };
  for (const Case& c : {Case{"RankingButton", "RankingPanel", "RankingCloseButton"},
                        Case{"ShopButton", "ShopPanel", "ShopCloseButton"}}) {
    SCOPED_TRACE(c.opener);
    // A tap may have landed on the panel's own close control, so the panel is opened again before
    // each point, but only if it is gone. The hard check inside leaves just the lambda, not the
    // test.
    auto open = [&] {
      if (!p.runtime.find(c.panel)) {
        ASSERT_TRUE(p.harness.press(c.opener));
      }
      p.harness.frames(1);
    };
    for (const char* control : {"KaydolButton", "StorePageButton", "SkyhoopButton", "SplashrunButton"}) {
      engine::Object* under = p.runtime.find(control);
      ASSERT_NE(under, nullptr) << control;
      const engine::Rect r = engine::screenRectOf(*under);
      // The centre and a point near the corner are both tried, since a panel covering only part of
      // a control would pass with the centre alone.
      for (engine::Vec2 point : {r.center(), engine::Vec2{r.x + 5, r.y + 5}}) {
        open();
        p.harness.tap(point);
        p.harness.frames(1);
        EXPECT_EQ(p.runtime.activeSceneName(), "MainMenu") << control;
      }
    }
    // Nothing asked for another scene (this test's scene list has no Skyhoop or Splashrun) or page.
    EXPECT_FALSE(p.runtime.log().contains("is not in the build list"));
    EXPECT_TRUE(p.device.openedUrls().empty());
    // Its close control closes it, wherever it lies over another control.
    open();
    // The pointer is fetched while the panel is shown, so that its state can still be read after
    // it has closed.
    engine::Object* panel = p.runtime.find(c.panel);
    ASSERT_NE(panel, nullptr);
    const engine::Rect close = engine::screenRectOf(*p.runtime.find(c.close));
    p.harness.tap({close.x + 10, close.y + 10});
    p.harness.frames(1);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(p.runtime.activeSceneName(), "MainMenu");
  }
}

// At a keyboard Enter and Space start Lanedash as the play button and the start button do, and
// only where a tap on them would land: not through a panel, not behind a pause or a game over.
TEST(MenuTest, EnterAndSpaceStartTheGameFromTheMenuAndTheStartScreen) {
  for (engine::Key key : {engine::Key::Enter, engine::Key::Space}) {
    SCOPED_TRACE(key == engine::Key::Enter ? "Enter" : "Space");
    LanedashProcess p;
    p.settings.setInt("LoggedIn", 1);
    p.open("MainMenu");
    ASSERT_TRUE(p.harness.press("ShopButton"));
    p.harness.pressKey(key);
    p.harness.frames(1);
    EXPECT_EQ(p.runtime.activeSceneName(), "MainMenu") << "the shop lies over the play button";
    ASSERT_TRUE(p.harness.press("ShopCloseButton"));

    p.harness.pressKey(key);
    p.harness.frames(2);
    ASSERT_EQ(p.runtime.activeSceneName(), "Main");
    p.harness.frames(2);
    EXPECT_EQ(p.runtime.timeScale(), 0) << "the start screen waits";
    p.harness.pressKey(key);
    p.harness.frames(1);
    EXPECT_FALSE(p.runtime.find("StartScreen"));
    EXPECT_EQ(p.runtime.timeScale(), 1);

    // Paused, and after the game is over, the key starts nothing.
    ASSERT_TRUE(p.harness.press("PauseButton"));
    p.harness.pressKey(key);
    p.harness.frames(1);
    EXPECT_EQ(p.runtime.timeScale(), 0);
    EXPECT_TRUE(p.runtime.find("PausePanel"));
    ASSERT_TRUE(p.harness.press("ResumeButton"));
    p.manager()->life = 0;
    p.harness.frames(2);
    ASSERT_TRUE(p.runtime.find("GameOverPanel"));
    p.harness.pressKey(key);
    p.harness.frames(2);
    EXPECT_TRUE(p.runtime.find("GameOverPanel")) << "no restart from the key";
  }
}

}  // namespace
}  // namespace lanedash
