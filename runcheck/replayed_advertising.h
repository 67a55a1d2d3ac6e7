#pragma once

#include "engine/replay/replay_player.h"
#include "platform/services/advertising.h"

namespace runcheck {

// Advertising for a replayed run: nothing is shown, and every rewarded video ends as it did in
// the recording (a watched one's reward action runs at its recorded frame). A video always
// counts as ready, as one was whenever the recorded run could ask for it.
class ReplayedAdvertising final : public platform::Advertising {
 public:
  explicit ReplayedAdvertising(engine::replay::ReplayPlayer& player) : player_(player) {}

  void showBanner() override {}
  void hideBanner() override {}
  void showInterstitial() override {}
  bool isRewardedReady() const override { return true; }
  void showRewarded(platform::RewardAction rewardAction) override {
    player_.nextRewardedVideo([action = std::move(rewardAction)](const engine::replay::RewardedVideo& video) {
      if (action) action(platform::Reward{video.rewardType, video.rewardAmount});
    });
  }

 private:
  engine::replay::ReplayPlayer& player_;
};

}  // namespace runcheck
