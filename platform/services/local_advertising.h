#pragma once

#include <memory>
#include <optional>

#include "base/main_queue.h"
#include "platform/services/advertising.h"

namespace base {
class Log;
}

namespace platform {

// How often interstitials come, on the main queue's clock (the game's unscaled time, real time
// in a window), as an ad network paces them.
struct AdPacing {
  // An interstitial appears this long after it was asked for, as a real one loads: the moment
  // that asked for it (a hit, a game-over panel) is seen first.
  double interstitialLoadSeconds = 1;
  // At most one interstitial in this much time; requests in between are skipped.
  double interstitialCapSeconds = 60;
};

// Advertising without a network: the presenter shows the advertisements, and a rewarded video's
// reward action runs (through the main queue) when the presenter reports it finished. While one
// advertisement is loading or on screen, further show requests are ignored, as a phone shows one
// at a time. Every advertisement shown is logged: started, then watched or closed.
class LocalAdvertising final : public Advertising {
 public:
  LocalAdvertising(base::MainQueue& mainQueue, AdPresenter& presenter, AdPacing pacing = {},
                   base::Log* log = nullptr, Reward reward = {"reward", 1});

  void showBanner() override;
  void hideBanner() override;
  void showInterstitial() override;
  bool isRewardedReady() const override;
  void showRewarded(RewardAction rewardAction) override;

  // True while an advertisement is loading or on screen.
  bool isShowing() const { return state_->busy(); }

 private:
  // What the posted tasks and the presenter's reports need; shared, so a task or a late report
  // that comes after this service is gone stays harmless.
  struct State {
    bool loading = false;
    bool showing = false;
    bool bannerVisible = false;
    std::optional<double> lastInterstitialAt;
    bool busy() const { return loading || showing; }
  };

  void note(const char* text) const;
  void presentInterstitial();
  AdReport reportTo(bool video, RewardAction rewardAction);

  base::MainQueue& mainQueue_;
  AdPresenter& presenter_;
  const AdPacing pacing_;
  base::Log* log_;
  const Reward reward_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace platform
