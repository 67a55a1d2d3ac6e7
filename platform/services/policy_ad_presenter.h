#pragma once

#include "platform/services/advertising.h"

namespace platform {

// How the headless presenter lets every advertisement end.
enum class AdPolicy { WatchToEnd, CloseEarly, FailToLoad };

// The presenter for runs without a window (tests, bots, benchmarks): nothing is drawn, and each
// advertisement ends at once the way the policy says. No rewarded video is ready under FailToLoad.
class PolicyAdPresenter final : public AdPresenter {
 public:
  explicit PolicyAdPresenter(AdPolicy policy = AdPolicy::WatchToEnd) : policy_(policy) {}

  void setPolicy(AdPolicy policy) { policy_ = policy; }
  bool bannerVisible() const { return bannerVisible_; }

  void setBannerVisible(bool visible) override { bannerVisible_ = visible; }
  bool hasRewardedVideo() const override { return policy_ != AdPolicy::FailToLoad; }
  void presentInterstitial(AdReport report) override { report(outcome()); }
  void presentRewarded(AdReport report) override { report(outcome()); }

 private:
  AdOutcome outcome() const {
    switch (policy_) {
      case AdPolicy::WatchToEnd:
        return AdOutcome::Finished;
      case AdPolicy::CloseEarly:
        return AdOutcome::ClosedEarly;
      case AdPolicy::FailToLoad:
        return AdOutcome::Failed;
    }
    return AdOutcome::Failed;
  }

  AdPolicy policy_;
  bool bannerVisible_ = false;
};

}  // namespace platform
