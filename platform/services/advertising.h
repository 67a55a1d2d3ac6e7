#pragma once

#include <functional>
#include <string>

namespace platform {

// What a rewarded video grants, as the advertising network describes it.
struct Reward {
  std::string type;
  int amount = 0;
};

using RewardAction = std::function<void(const Reward&)>;

// Banner, interstitial and rewarded video. A reward action runs on the main thread, and only
// when its video was watched to the end; a video closed early or failing to load grants nothing.
class Advertising {
 public:
  virtual ~Advertising() = default;

  virtual void showBanner() = 0;
  virtual void hideBanner() = 0;
  virtual void showInterstitial() = 0;
  virtual bool isRewardedReady() const = 0;
  virtual void showRewarded(RewardAction rewardAction) = 0;
};

// How a shown advertisement ended.
enum class AdOutcome { Finished, ClosedEarly, Failed };

using AdReport = std::function<void(AdOutcome)>;

// Puts advertisements in front of the player for LocalAdvertising: headless by policy, or as a
// window front end's overlay. A presenter may report from any thread, and exactly once for each
// request; LocalAdvertising hands every report to the main thread.
class AdPresenter {
 public:
  virtual ~AdPresenter() = default;

  virtual void setBannerVisible(bool visible) = 0;
  virtual bool hasRewardedVideo() const = 0;
  virtual void presentInterstitial(AdReport report) = 0;
  virtual void presentRewarded(AdReport report) = 0;
};

}  // namespace platform
