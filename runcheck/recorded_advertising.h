#pragma once

#include "engine/replay/run_recorder.h"
#include "platform/services/advertising.h"

namespace runcheck {

// Advertising in front of the real one that tells the run recorder about every rewarded video
// a recorded run asks for, and when its reward action runs (a closed one never does).
class RecordedAdvertising final : public platform::Advertising {
 public:
  RecordedAdvertising(platform::Advertising& inner, engine::replay::RunRecorder& recorder)
      : inner_(inner), recorder_(recorder) {}

  void showBanner() override { inner_.showBanner(); }
  void hideBanner() override { inner_.hideBanner(); }
  void showInterstitial() override { inner_.showInterstitial(); }
  bool isRewardedReady() const override { return inner_.isRewardedReady(); }
  void showRewarded(platform::RewardAction rewardAction) override {
    const auto ticket = recorder_.rewardedShown();
    if (!ticket) {
      inner_.showRewarded(std::move(rewardAction));
      return;
    }
    inner_.showRewarded([&recorder = recorder_, ticket = *ticket,
                         action = std::move(rewardAction)](const platform::Reward& reward) {
      recorder.rewardGranted(ticket, reward.type, reward.amount);
      if (action) action(reward);
    });
  }

 private:
  platform::Advertising& inner_;
  engine::replay::RunRecorder& recorder_;
};

}  // namespace runcheck
