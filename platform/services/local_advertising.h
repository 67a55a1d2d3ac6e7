#pragma once

#include <memory>

#include "engine/main_queue.h"
#include "platform/services/advertising.h"

namespace platform {

// Advertising without a network: the presenter shows the advertisements, and a rewarded video's
// reward action runs (through the main queue) when the presenter reports it finished. While one
// advertisement is on screen, further show requests are ignored, as a phone shows one at a time.
class LocalAdvertising final : public Advertising {
 public:
  LocalAdvertising(engine::MainQueue& mainQueue, AdPresenter& presenter, Reward reward = {"reward", 1});

  void showBanner() override { presenter_.setBannerVisible(true); }
  void hideBanner() override { presenter_.setBannerVisible(false); }
  void showInterstitial() override;
  bool isRewardedReady() const override;
  void showRewarded(RewardAction rewardAction) override;

  bool isShowing() const { return *showing_; }

 private:
  // What a report needs, shared so a late report from the presenter stays harmless.
  AdReport reportTo(RewardAction rewardAction);

  engine::MainQueue& mainQueue_;
  AdPresenter& presenter_;
  const Reward reward_;
  std::shared_ptr<bool> showing_ = std::make_shared<bool>(false);
};

}  // namespace platform
