/*
 * Runs one advertisement at a time through a presenter, with loading and showing in a shared state
 * as the gate that turns further requests away. An interstitial waits on the main queue for its
 * load time before it is presented, while a rewarded video is presented at once. Both end through
 * the same report callback, which posts back to the main queue, and there the gate reopens and a
 * reward may be granted.
 */
#include "platform/services/local_advertising.h"

#include <atomic>
#include <string>
#include <utility>

#include "base/log.h"

namespace platform {

namespace {
void write(base::Log* log, const std::string& text) {
  if (log) log->info("Advertisement: " + text);
}
}  // namespace

LocalAdvertising::LocalAdvertising(base::MainQueue& mainQueue, AdPresenter& presenter, AdPacing pacing,
                                   base::Log* log, Reward reward)
    : mainQueue_(mainQueue), presenter_(presenter), pacing_(pacing), log_(log), reward_(std::move(reward)) {}

void LocalAdvertising::note(const char* text) const {
  write(log_, text);
}

void LocalAdvertising::showBanner() {
  presenter_.setBannerVisible(true);
  // The presenter is told on each call, but only a change from hidden to shown is logged.
  if (!std::exchange(state_->bannerVisible, true)) note("banner shown");
}

void LocalAdvertising::hideBanner() {
  presenter_.setBannerVisible(false);
  if (std::exchange(state_->bannerVisible, false)) note("banner closed");
}

void LocalAdvertising::showInterstitial() {
  State& state = *state_;
  if (state.busy()) return;
  const double now = mainQueue_.now();
  // The cap counts from the last start, not the last request. With the defaults, one asked for at
  // 10 s starts at 11 s; a request at 70 s is skipped (59 < 60), one at 71 s passes.
  if (state.lastInterstitialAt && now - *state.lastInterstitialAt < pacing_.interstitialCapSeconds) {
    note("interstitial skipped: one was shown less than the cap ago");
    return;
  }
  state.loading = true;
  std::weak_ptr<State> alive = state_;
  mainQueue_.postAt(now + pacing_.interstitialLoadSeconds, [this, alive] {
    // The state lives as long as this service, so a successful lock also means `this` is still
    // valid.
    if (auto state = alive.lock()) presentInterstitial();
  });
}

void LocalAdvertising::presentInterstitial() {
  state_->loading = false;
  state_->showing = true;
  state_->lastInterstitialAt = mainQueue_.now();
  note("interstitial started");
  presenter_.presentInterstitial(reportTo(false, nullptr));
}

bool LocalAdvertising::isRewardedReady() const {
  return !state_->busy() && presenter_.hasRewardedVideo();
}

void LocalAdvertising::showRewarded(RewardAction rewardAction) {
  // A request dropped here never runs its reward action.
  if (state_->busy()) return;
  state_->showing = true;
  note("rewarded video started");
  presenter_.presentRewarded(reportTo(true, std::move(rewardAction)));
}

AdReport LocalAdvertising::reportTo(bool video, RewardAction rewardAction) {
  // Shared because copies of the returned callback must use one flag; atomic because reports may
  // come from different threads.
  auto reported = std::make_shared<std::atomic<bool>>(false);
  std::weak_ptr<State> alive = state_;
  return [&mainQueue = mainQueue_, alive, log = log_, video, reward = reward_, reported,
          rewardAction = std::move(rewardAction)](AdOutcome outcome) {
    if (reported->exchange(true)) return;  // a second report for one request is ignored
    mainQueue.post([alive, log, video, reward, rewardAction, outcome] {
      auto state = alive.lock();
      if (!state) return;
      // Cleared before the reward action runs, so that action can itself request another
      // advertisement.
      state->showing = false;
      const std::string kind = video ? "rewarded video" : "interstitial";
      switch (outcome) {
        case AdOutcome::Finished:
          // An interstitial ends when the player closes it; a video when it has run out.
          write(log, kind + (video ? " watched" : " closed"));
          if (rewardAction) rewardAction(reward);
          break;
        case AdOutcome::ClosedEarly:
          write(log, kind + " closed before the end");
          break;
        case AdOutcome::Failed:
          write(log, kind + " failed to show");
          break;
      }
    });
  };
}

}  // namespace platform
