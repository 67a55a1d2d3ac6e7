#include <gtest/gtest.h>

#include "engine/ui/label.h"
#include "lanedash/ui_controller_lanedash.h"
#include "tests/lanedash/lanedash_fixture.h"

namespace lanedash {
namespace {

using test::LanedashProcess;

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
  const int interstitials = p.ads.interstitialsShown();
  ASSERT_TRUE(p.harness.press("KaydolButton"));
  p.harness.frames(2);
  EXPECT_TRUE(p.runtime.find("ZatenGirisYaptinPanel"));
  EXPECT_EQ(p.runtime.activeSceneName(), "MainMenu");
  EXPECT_EQ(p.ads.interstitialsShown(), interstitials);

  p.settings.deleteAll();
  p.open("MainMenu");
  ASSERT_TRUE(p.harness.press("KaydolButton"));
  p.harness.frames(1);
  EXPECT_EQ(p.runtime.activeSceneName(), "Login 3");
  EXPECT_EQ(p.ads.interstitialsShown(), interstitials + 1);
}

}  // namespace
}  // namespace lanedash
