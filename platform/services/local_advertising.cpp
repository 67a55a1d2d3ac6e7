#include "platform/services/local_advertising.h"

#include <atomic>

namespace platform {

LocalAdvertising::LocalAdvertising(engine::MainQueue& mainQueue, AdPresenter& presenter, Reward reward)
    : mainQueue_(mainQueue), presenter_(presenter), reward_(std::move(reward)) {}

void LocalAdvertising::showInterstitial() {
  if (*showing_) return;
  *showing_ = true;
  presenter_.presentInterstitial(reportTo(nullptr));
}

bool LocalAdvertising::isRewardedReady() const {
  return !*showing_ && presenter_.hasRewardedVideo();
}

void LocalAdvertising::showRewarded(RewardAction rewardAction) {
  if (*showing_) return;
  *showing_ = true;
  presenter_.presentRewarded(reportTo(std::move(rewardAction)));
}

AdReport LocalAdvertising::reportTo(RewardAction rewardAction) {
  auto reported = std::make_shared<std::atomic<bool>>(false);
  return [&mainQueue = mainQueue_, showing = showing_, reward = reward_, reported,
          rewardAction = std::move(rewardAction)](AdOutcome outcome) {
    if (reported->exchange(true)) return;  // a second report for one request is ignored
    mainQueue.post([showing, reward, rewardAction, outcome] {
      *showing = false;
      if (outcome == AdOutcome::Finished && rewardAction) rewardAction(reward);
    });
  };
}

}  // namespace platform
