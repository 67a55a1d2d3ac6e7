// The rewarded video of the window's advertisement overlay, played through the Lanedash
// extra-life control with the player's own clicks.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "lanedash/game_manager_lanedash.h"
#include "tests/desktop/desktop_fixture.h"

namespace desktop::test {
namespace {

class RewardedVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    hub_.open("Main");
    ASSERT_NE(manager(), nullptr);
    closeOpeningInterstitial(hub_, router_);
    clickOn("ExtraLifeButton");
    ASSERT_TRUE(hub_.ads().showingRewarded());
  }

  lanedash::GameManager_Lanedash* manager() {
    return lanedash::GameManager_Lanedash::Instance(hub_.runtime());
  }
  void clickOn(const char* button) {
    click(hub_, router_, engine::screenRectOf(hub_.harness().button(button)->object()).center());
  }
  void clickClose() { click(hub_, router_, AdOverlay::closeButtonRect().center()); }

  HubWithOverlay hub_;
  EventRouter router_{hub_.runtime(), &hub_.ads(), kWidth, kHeight};
};

TEST_F(RewardedVideo, ClosedEarlyGivesNoReward) {
  hub_.seconds(AdOverlay::kRewardedLength - 1.5);
  // While the video covers the screen, a click on the start control does not reach the game.
  clickOn("StartButton");
  EXPECT_TRUE(hub_.harness().button("StartButton")->isActiveAndEnabled());
  clickClose();
  EXPECT_FALSE(hub_.ads().showing());
  hub_.seconds(2);
  EXPECT_EQ(manager()->life, 1);
  EXPECT_EQ(hub_.runtime().settings().getInt("PlayerExtraLife"), 0);
}

TEST_F(RewardedVideo, WatchedToTheEndGivesExactlyOneRewardWhenClosed) {
  hub_.seconds(AdOverlay::kRewardedLength + 0.2);
  EXPECT_TRUE(hub_.ads().showing());
  EXPECT_EQ(manager()->life, 1) << "nothing of the game moves while the video is on screen";
  clickClose();
  EXPECT_EQ(manager()->life, 2);
  EXPECT_FALSE(hub_.ads().showing());
  hub_.seconds(2);
  EXPECT_EQ(manager()->life, 2);
  EXPECT_EQ(hub_.runtime().settings().getInt("PlayerExtraLife"), 0);
}

// Keys pressed while the video covers the start screen (Enter and Space start the game, P
// pauses, an arrow turns) are not kept for the game to act on once the video is closed.
TEST_F(RewardedVideo, KeysPressedWhileTheVideoShowsAreNotActedOnAfterIt) {
  const float angle = hub_.runtime().find("Character")->transform().angleZ();
  for (SDL_Keycode code : {SDLK_RETURN, SDLK_SPACE, SDLK_p, SDLK_LEFT}) {
    router_.handle(key(SDL_KEYDOWN, code));
    hub_.frames(1);
    router_.handle(key(SDL_KEYUP, code));
    hub_.frames(1);
  }
  router_.handle(key(SDL_KEYDOWN, SDLK_RETURN));  // still down when the video closes
  clickClose();
  hub_.frames(3);
  router_.handle(key(SDL_KEYUP, SDLK_RETURN));
  hub_.frames(3);
  EXPECT_TRUE(hub_.harness().button("StartButton")->isActiveAndEnabled()) << "the game waits for its start";
  EXPECT_EQ(hub_.runtime().timeScale(), 0);
  EXPECT_FALSE(hub_.runtime().find("PausePanel"));
  EXPECT_EQ(hub_.runtime().find("Character")->transform().angleZ(), angle);
  EXPECT_FALSE(hub_.runtime().input().keyHeld(engine::Key::Enter));
}

// The game-over interstitial, paced on the runtime's unscaled clock while the game stands still.
TEST(GameOverInterstitial, ComesASecondAfterTheGameOverPanelAndOnceAMinuteAtMost) {
  HubWithOverlay hub;
  EventRouter router(hub.runtime(), &hub.ads(), kWidth, kHeight);
  hub.open("Main");
  closeOpeningInterstitial(hub, router);
  auto loseAGame = [&] {
    ASSERT_TRUE(hub.harness().press("StartButton"));
    hub.frames(2);
    lanedash::GameManager_Lanedash::Instance(hub.runtime())->life = 0;
    hub.frames(2);
    ASSERT_TRUE(hub.runtime().find("GameOverPanel")) << "the player sees the game over";
    EXPECT_EQ(hub.runtime().timeScale(), 0);
  };

  loseAGame();
  hub.seconds(2);
  EXPECT_FALSE(hub.ads().showing()) << "a minute has not passed since the opening interstitial";

  hub.seconds(60);  // behind the frozen game-over panel
  ASSERT_TRUE(hub.harness().press("RestartButton"));
  hub.frames(2);
  loseAGame();
  hub.seconds(0.9);
  EXPECT_FALSE(hub.ads().showing()) << "the hit and the panel come first";
  hub.seconds(0.2);
  EXPECT_TRUE(hub.ads().showing());
  EXPECT_TRUE(hub.runtime().log().contains("Advertisement: interstitial started"));
}

}  // namespace
}  // namespace desktop::test

#include "desktop/renderer.h"

namespace desktop::test {
namespace {

// A banner is a solid strip: nothing of the game under it shows through.
TEST(Banner, CoversWhatLiesUnderIt) {
  useHeadlessSdl();
  BareScene scene([](engine::Runtime&) {});
  AdOverlay ads([] { return 0.0; });
  ads.setBannerVisible(true);
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888));
  SDL_Renderer* software = SDL_CreateSoftwareRenderer(surface.get());
  {
    Renderer renderer(*software);
    renderer.draw(scene.runtime());
    ads.draw(renderer);
    SDL_RenderPresent(software);
  }
  SDL_DestroyRenderer(software);
  // Near the banner's left end, away from its caption, over the scene's white background.
  const engine::Rect banner = Letterbox::fit(kWidth, kHeight).toWindow(AdOverlay::bannerRect());
  const Rgba under = pixelAt(*surface, static_cast<int>(banner.x + 10), static_cast<int>(banner.center().y));
  EXPECT_TRUE(under.near(toRgba(AdOverlay::kBannerColor))) << under;
}

}  // namespace
}  // namespace desktop::test
