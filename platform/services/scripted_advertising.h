#pragma once

#include <cstddef>
#include <deque>

#include "base/main_queue.h"
#include "platform/services/advertising.h"

namespace platform {

// Advertising for tests: records what the app asked for, and lets the test end each rewarded
// video the way it wants; a finished video's reward action is posted to the main queue.
class ScriptedAdvertising final : public Advertising {
 public:
  explicit ScriptedAdvertising(base::MainQueue& mainQueue, Reward reward = {"reward", 1})
      : mainQueue_(mainQueue), reward_(std::move(reward)) {}

  void showBanner() override { bannerVisible_ = true; }
  void hideBanner() override { bannerVisible_ = false; }
  void showInterstitial() override { ++interstitials_; }
  bool isRewardedReady() const override { return rewardedReady_; }
  void showRewarded(RewardAction rewardAction) override { waiting_.push_back(std::move(rewardAction)); }

  void setRewardedReady(bool ready) { rewardedReady_ = ready; }
  // Ends the oldest rewarded video still on screen; false when there is none.
  bool endRewarded(AdOutcome outcome) {
    if (waiting_.empty()) return false;
    auto action = std::move(waiting_.front());
    waiting_.pop_front();
    if (outcome == AdOutcome::Finished && action) {
      mainQueue_.post([action = std::move(action), reward = reward_] { action(reward); });
    }
    return true;
  }

  bool bannerVisible() const { return bannerVisible_; }
  int interstitialsShown() const { return interstitials_; }
  std::size_t rewardedOnScreen() const { return waiting_.size(); }

 private:
  base::MainQueue& mainQueue_;
  const Reward reward_;
  bool bannerVisible_ = false;
  bool rewardedReady_ = true;
  int interstitials_ = 0;
  std::deque<RewardAction> waiting_;
};

}  // namespace platform
