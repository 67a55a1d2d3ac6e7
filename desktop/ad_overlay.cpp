/*
 * Shows at most one full-screen advertisement at a time, with an independent banner, over the
 * game. present() stores the kind, start time and report callback; update() marks a video as
 * earned once its time is up; press() leads through close() to finish(), which hands the outcome
 * to the callback. Countdowns are worked out from the clock at each call, so no timer has to be
 * stopped. The layout rectangles are in reference coordinates, and draw() converts them with the
 * renderer's letterbox.
 */
#include "desktop/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "desktop/renderer.h"

namespace desktop {

using engine::Color;
using engine::Rect;

namespace {
const Rect kPanel{90, 420, 900, 1080};
const Rect kClose{340, 1300, 400, 140};
const Rect kBanner{0, 1760, engine::kReferenceWidth, 160};

void drawCaption(Renderer& renderer, const std::string& text, const Rect& reference, float size, Color color,
                 bool bold = false) {
  // The width limit is scaled here because the request works at window scale, while the rectangle
  // is still in reference units.
  const Letterbox& box = renderer.letterbox();
  TextRequest request{
      text, size, box.scale, bold, color, reference.width * box.scale, engine::TextAlign::Center, false};
  renderer.drawText(request, box.toWindow(reference), color.a);
}
}  // namespace

Rect AdOverlay::closeButtonRect() {
  return kClose;
}

Rect AdOverlay::bannerRect() {
  return kBanner;
}

void AdOverlay::presentInterstitial(platform::AdReport report) {
  present(Kind::Interstitial, std::move(report));
}

void AdOverlay::presentRewarded(platform::AdReport report) {
  present(Kind::Rewarded, std::move(report));
}

void AdOverlay::present(Kind kind, platform::AdReport report) {
  // One advertisement at a time: a request while one is unfinished cannot be shown.
  if (kind_ != Kind::None && !reported_) {
    // The refused request's own callback hears Failed at once; the advertisement on screen keeps
    // its callback and start time.
    if (report) report(platform::AdOutcome::Failed);
    return;
  }
  kind_ = kind;
  shownAt_ = clock_();
  reported_ = false;
  earned_ = false;
  report_ = std::move(report);
}

void AdOverlay::finish(platform::AdOutcome outcome) {
  if (reported_) return;
  // Set before the callback runs and not touched after it, since a present() made inside the
  // callback resets it for the new advertisement.
  reported_ = true;
  // Moved out first: the report may show the next advertisement.
  platform::AdReport report = std::move(report_);
  report_ = nullptr;
  if (report) report(outcome);
}

void AdOverlay::close() {
  Kind closing = kind_;
  // Cleared before finish(), so a callback that presents another advertisement finds the overlay
  // free; clearing it afterwards would wipe out the new one.
  kind_ = Kind::None;
  if (closing == Kind::Rewarded) {
    finish(earned_ ? platform::AdOutcome::Finished : platform::AdOutcome::ClosedEarly);
  } else {
    finish(platform::AdOutcome::Finished);
  }
}

void AdOverlay::update() {
  // Once set, earned_ stays true until the next present() resets it.
  if (kind_ == Kind::Rewarded && clock_() - shownAt_ >= kRewardedLength) earned_ = true;
}

bool AdOverlay::canClose() const {
  if (kind_ == Kind::Interstitial) return clock_() - shownAt_ >= kInterstitialCloseDelay;
  return kind_ == Kind::Rewarded;
}

double AdOverlay::secondsLeft() const {
  double length = kind_ == Kind::Interstitial ? kInterstitialCloseDelay
                  : kind_ == Kind::Rewarded   ? kRewardedLength
                                              : 0;
  // The clamp holds the result at zero after time runs out, however long the advertisement stays
  // open.
  return std::max(0.0, length - (clock_() - shownAt_));
}

void AdOverlay::press(engine::Vec2 point) {
  if (kind_ == Kind::None) return;
  update();  // a video that just ran out counts as watched, even if closed this instant
  if (closeButtonRect().contains(point) && canClose()) close();
}

void AdOverlay::draw(Renderer& renderer) const {
  Painter& painter = renderer.painter();
  const Letterbox& box = renderer.letterbox();
  if (bannerVisible_) {
    painter.fillRect(box.toWindow(kBanner), kBannerColor);
    drawCaption(renderer, "Reklam", kBanner, 48, Color::rgb(235, 235, 240));
  }
  if (kind_ == Kind::None) return;
  painter.fillRect(box.toWindow(Rect{0, 0, engine::kReferenceWidth, engine::kReferenceHeight}),
                   Color{0, 0, 0, 0.7f});
  Rect panel = box.toWindow(kPanel);
  painter.fillShape(engine::Sprite::rounded({panel.width, panel.height}, 0.06f), panel.center(), {1, 1}, 0,
                    Color::rgb(250, 250, 252));
  // Rounded up, so 2.1 seconds left shows as 3 and 0 appears only when the time is really over.
  int left = static_cast<int>(std::ceil(secondsLeft()));
  std::string title, line;
  if (kind_ == Kind::Interstitial) {
    title = "Reklam";
    line = left > 0 ? std::to_string(left) + " sn sonra kapatabilirsin" : "";
  } else {
    title = "Ödüllü video";
    line = earned_ ? "Ödül kazanıldı!" : "Ödül için " + std::to_string(left) + " sn";
  }
  drawCaption(renderer, title, {kPanel.x, kPanel.y + 120, kPanel.width, 120}, 80, Color::rgb(30, 30, 40),
              true);
  drawCaption(renderer, line, {kPanel.x, kPanel.y + 420, kPanel.width, 100}, 56, Color::rgb(60, 60, 70));
  if (kind_ == Kind::Rewarded && !earned_) {
    // A bar that runs down with the countdown.
    float fill = static_cast<float>(secondsLeft() / kRewardedLength);
    Rect bar{kPanel.x + 100, kPanel.y + 600, kPanel.width - 200, 30};
    painter.fillRect(box.toWindow(bar), Color::rgb(220, 222, 228));
    // The coloured part covers the elapsed share: with 2 of 5 seconds left, fill is 0.4 and 420 of
    // the bar's 700 units are painted.
    painter.fillRect(box.toWindow(Rect{bar.x, bar.y, bar.width * (1 - fill), bar.height}),
                     Color::rgb(250, 180, 0));
  }
  bool active = canClose();
  Rect close = box.toWindow(kClose);
  painter.fillShape(engine::Sprite::rounded({close.width, close.height}, 0.3f), close.center(), {1, 1}, 0,
                    active ? Color::rgb(220, 60, 60) : Color::rgb(180, 180, 186));
  drawCaption(renderer, "Kapat", kClose, 56, Color::white(), true);
}

}  // namespace desktop
