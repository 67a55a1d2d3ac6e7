#pragma once

#include <functional>

#include "engine/math.h"
#include "platform/services/advertising.h"

namespace desktop {

class Renderer;

// Advertisements as overlays over the game, the window's presenter for LocalAdvertising:
// a banner strip along the bottom; an interstitial that can be closed after 3 seconds; a
// rewarded video with a 5-second countdown and a close button at all times. Closing the
// video early reports it closed early (no reward); closing it after the countdown has run out
// reports it finished, once. The outcome waits for the close because a reward action may start
// the game again (a continue), and the game must not run behind a video still on screen.
// While a full-screen advertisement is up, the pointer belongs to it.
// Timed on the clock it is given (the runtime's unscaled clock), so it runs behind a paused game.
class AdOverlay final : public platform::AdPresenter {
 public:
  static constexpr double kInterstitialCloseDelay = 3;
  static constexpr double kRewardedLength = 5;
  static constexpr engine::Color kBannerColor = engine::Color::rgb(30, 30, 36);

  explicit AdOverlay(std::function<double()> clock) : clock_(std::move(clock)) {}

  // Presenter side, called by LocalAdvertising.
  void setBannerVisible(bool visible) override { bannerVisible_ = visible; }
  bool hasRewardedVideo() const override { return true; }
  void presentInterstitial(platform::AdReport report) override;
  void presentRewarded(platform::AdReport report) override;

  // Front end side, once a frame and on pointer presses (reference layout coordinates).
  void update();
  void press(engine::Vec2 point);
  void draw(Renderer& renderer) const;

  bool showing() const { return kind_ != Kind::None; }
  bool showingRewarded() const { return kind_ == Kind::Rewarded; }
  bool bannerVisible() const { return bannerVisible_; }
  bool canClose() const;
  // Seconds until the close button works (interstitial) or the reward is earned (video).
  double secondsLeft() const;

  static engine::Rect closeButtonRect();
  static engine::Rect bannerRect();

 private:
  enum class Kind { None, Interstitial, Rewarded };

  void present(Kind kind, platform::AdReport report);
  void close();
  void finish(platform::AdOutcome outcome);

  std::function<double()> clock_;
  bool bannerVisible_ = false;
  Kind kind_ = Kind::None;
  double shownAt_ = 0;
  bool reported_ = false;
  bool earned_ = false;  // the video's countdown has run out
  platform::AdReport report_;
};

}  // namespace desktop
