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

TEST_F(RewardedVideo, WatchedToTheEndGivesExactlyOneReward) {
  hub_.seconds(AdOverlay::kRewardedLength + 0.2);
  EXPECT_EQ(manager()->life, 2) << "the reward comes when the countdown ends, before the close";
  EXPECT_TRUE(hub_.ads().showing());
  clickClose();
  EXPECT_FALSE(hub_.ads().showing());
  hub_.seconds(2);
  EXPECT_EQ(manager()->life, 2);
  EXPECT_EQ(hub_.runtime().settings().getInt("PlayerExtraLife"), 0);
}

}  // namespace
}  // namespace desktop::test
