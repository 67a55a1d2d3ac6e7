/*
 * Checks when advertisements may be shown, how they end and when a reward is paid, using
 * presenters that stand in for the screen. A show call hands the presenter a report callback, the
 * presenter reports an outcome, and the effect arrives through the MainQueue. Tests must therefore
 * drain the queue before they look at rewards or at isShowing(). Time comes from the queue as
 * well, so loading delays and the gap between interstitials are tested without waiting.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "platform/services/local_advertising.h"
#include "platform/services/policy_ad_presenter.h"
#include "platform/services/scripted_advertising.h"

namespace platform {
namespace {

TEST(LocalAdvertising, RewardsOnlyAVideoWatchedToTheEnd) {
  struct Case {
    AdPolicy policy;
    bool ready;
    int rewards;
  };
  const Case cases[] = {
      {AdPolicy::WatchToEnd, true, 1},
      {AdPolicy::CloseEarly, true, 0},
      {AdPolicy::FailToLoad, false, 0},
  };
  // Each policy gets a fresh queue and presenter. The video is requested even when none is ready,
  // so the failing policy also has to end cleanly and without a reward.
  for (const auto& c : cases) {
    base::MainQueue queue;
    PolicyAdPresenter presenter(c.policy);
    LocalAdvertising ads(queue, presenter, {}, nullptr, {"coins", 3});
    EXPECT_EQ(ads.isRewardedReady(), c.ready);
    int rewards = 0;
    ads.showRewarded([&](const Reward& reward) {
      EXPECT_EQ(reward.type, "coins");
      EXPECT_EQ(reward.amount, 3);
      ++rewards;
    });
    EXPECT_EQ(rewards, 0);  // the reward runs from the main queue, not inside the call
    queue.drain();
    EXPECT_EQ(rewards, c.rewards);
    EXPECT_FALSE(ads.isShowing());  // every ending frees the screen for the next one
  }
}

// A presenter like a window overlay: it reports later, from its own thread, possibly twice.
class ThreadedPresenter final : public AdPresenter {
 public:
  void setBannerVisible(bool visible) override { banner = visible; }
  bool hasRewardedVideo() const override { return true; }
  void presentInterstitial(AdReport report) override { pending = std::move(report); }
  void presentRewarded(AdReport report) override { pending = std::move(report); }

  // Both reports are made on a second thread, which is joined before this returns, so the caller's
  // next drain() finds whatever they posted. The thread works on its own copy of the callback.
  void finishFromAnotherThread(AdOutcome outcome) {
    std::thread([report = pending, outcome] {
      report(outcome);
      report(AdOutcome::Finished);  // a stray second report
    }).join();
  }

  // Holds the latest report of either kind. A request that reached the presenter while another was
  // open would replace it.
  AdReport pending;
  bool banner = false;
};

TEST(LocalAdvertising, HandsReportsFromAnyThreadToTheMainThread) {
  base::MainQueue queue;
  ThreadedPresenter presenter;
  LocalAdvertising ads(queue, presenter);
  std::vector<std::thread::id> rewardThreads;
  ads.showRewarded([&](const Reward&) { rewardThreads.push_back(std::this_thread::get_id()); });
  EXPECT_TRUE(ads.isShowing());
  EXPECT_FALSE(ads.isRewardedReady());
  // This callback would add a default thread id, which belongs to no running thread, so a reward
  // paid to the wrong request would show in the list.
  ads.showRewarded([&](const Reward&) { rewardThreads.push_back({}); });  // one at a time: ignored

  presenter.finishFromAnotherThread(AdOutcome::ClosedEarly);
  queue.drain();
  EXPECT_TRUE(rewardThreads.empty());  // closed early; the stray "finished" counts for nothing
  EXPECT_FALSE(ads.isShowing());

  ads.showRewarded([&](const Reward&) { rewardThreads.push_back(std::this_thread::get_id()); });
  presenter.finishFromAnotherThread(AdOutcome::Finished);
  queue.drain();
  // One entry proves that the stray second report paid nothing, and its id proves that the reward
  // ran on the draining thread and not on the reporting one.
  EXPECT_EQ(rewardThreads, std::vector<std::thread::id>{std::this_thread::get_id()});

  ads.showBanner();
  EXPECT_TRUE(presenter.banner);
  ads.hideBanner();
  EXPECT_FALSE(presenter.banner);
}

// Counts what reaches the screen and lets the test end it.
class CountingPresenter final : public AdPresenter {
 public:
  void setBannerVisible(bool) override {}
  bool hasRewardedVideo() const override { return true; }
  void presentInterstitial(AdReport report) override {
    ++interstitials;
    pending = std::move(report);
  }
  void presentRewarded(AdReport report) override { pending = std::move(report); }

  int interstitials = 0;
  AdReport pending;
};

TEST(LocalAdvertising, InterstitialsLoadForASecondAndComeOnceAMinuteAtMost) {
  base::MainQueue queue;
  base::Log log;
  log.setEcho(false);
  CountingPresenter presenter;
  LocalAdvertising ads(queue, presenter, {}, &log);
  // Sets the clock and then drains, so delayed work that is due by that time runs. Without the
  // drain, changing the time alone would have no visible effect.
  auto at = [&](double now) {
    queue.setNow(now);
    queue.drain();
  };
  // The ending takes effect on the main queue, so the advertisement still counts as showing until
  // the drain.
  auto close = [&] {
    presenter.pending(AdOutcome::Finished);
    queue.drain();
  };

  ads.showInterstitial();
  ads.showInterstitial();  // asked again while it loads: still one
  EXPECT_TRUE(ads.isShowing());
  EXPECT_FALSE(ads.isRewardedReady());
  // Loading takes one second from the request at 0, so nothing is on screen at 0.99 and the first
  // one appears at exactly 1.0.
  at(0.99);
  EXPECT_EQ(presenter.interstitials, 0) << "the moment that asked for it is seen first";
  at(1.0);
  EXPECT_EQ(presenter.interstitials, 1);
  close();
  EXPECT_FALSE(ads.isShowing());

  // The first one was shown at 1. A request at 60.9 comes 59.9 seconds later and is skipped, while
  // 61.0 makes the full 60, loads for a second and is shown at 62. From there 121.9 is again just
  // too early and 122 is just enough.
  struct Request {
    double at;
    int shownAfterLoad;
  };
  // Counted from when the last one was shown (1 s, then 62 s).
  for (Request r : {Request{5, 1}, Request{60.9, 1}, Request{61.0, 2}, Request{80, 2}, Request{121.9, 2},
                    Request{122, 3}}) {
    SCOPED_TRACE(r.at);
    // The time is set, not advanced: the round for 60.9 ends at 61.9, and the next one goes back
    // to 61.0.
    at(r.at);
    ads.showInterstitial();
    at(r.at + 1);
    EXPECT_EQ(presenter.interstitials, r.shownAfterLoad);
    // After a skipped request the presenter still holds the report of an earlier advertisement, so
    // it is called only when one is showing.
    if (ads.isShowing()) close();
  }
  EXPECT_TRUE(log.contains("Advertisement: interstitial started"));
  EXPECT_TRUE(log.contains("Advertisement: interstitial closed"));
  EXPECT_TRUE(log.contains("Advertisement: interstitial skipped"));
}

TEST(LocalAdvertising, LogsEveryAdvertisementShownAndHowItEnded) {
  base::MainQueue queue;
  base::Log log;
  log.setEcho(false);
  CountingPresenter presenter;
  LocalAdvertising ads(queue, presenter, {}, &log);
  ads.showBanner();
  // Asking for a banner that is already visible adds no second line to the log.
  ads.showBanner();
  ads.hideBanner();
  for (AdOutcome outcome : {AdOutcome::Finished, AdOutcome::ClosedEarly, AdOutcome::Failed}) {
    ads.showRewarded([](const Reward&) {});
    presenter.pending(outcome);
    queue.drain();
  }
  std::vector<std::string> lines;
  for (const base::LogLine& line : log.lines()) lines.push_back(line.text);
  const std::vector<std::string> expected = {
      "Advertisement: banner shown",           "Advertisement: banner closed",
      "Advertisement: rewarded video started", "Advertisement: rewarded video watched",
      "Advertisement: rewarded video started", "Advertisement: rewarded video closed before the end",
      "Advertisement: rewarded video started", "Advertisement: rewarded video failed to show",
  };
  EXPECT_EQ(lines, expected);
}

TEST(ScriptedAdvertising, EndsVideosTheWayTheTestSays) {
  base::MainQueue queue;
  ScriptedAdvertising ads(queue);
  int rewards = 0;
  ads.showRewarded([&](const Reward&) { ++rewards; });
  // Adds 10 instead of 1, so the total tells which of the two requests was rewarded.
  ads.showRewarded([&](const Reward&) { rewards += 10; });
  ads.showInterstitial();
  EXPECT_EQ(ads.rewardedOnScreen(), 2u);
  // Endings apply to the oldest video first: the first request is closed early and the second is
  // finished, which gives 10. With none left on screen, the third call returns false.
  EXPECT_TRUE(ads.endRewarded(AdOutcome::ClosedEarly));
  EXPECT_TRUE(ads.endRewarded(AdOutcome::Finished));
  EXPECT_FALSE(ads.endRewarded(AdOutcome::Finished));
  EXPECT_EQ(rewards, 0);
  queue.drain();
  EXPECT_EQ(rewards, 10);
  EXPECT_EQ(ads.interstitialsShown(), 1);
}

}  // namespace
}  // namespace platform
