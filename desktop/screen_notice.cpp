#include "desktop/screen_notice.h"

#include <algorithm>

#include "desktop/renderer.h"

namespace desktop {

namespace {
// Above the banner strip, clear of the games' bottom controls' text.
const engine::Rect kStrip{60, 1540, 960, 180};
}  // namespace

void ScreenNotice::show(std::string text, double now) {
  text_ = std::move(text);
  shownAt_ = now;
}

void ScreenNotice::draw(Renderer& renderer, double now) const {
  if (!showing(now)) return;
  // Fades out over its last half second.
  const float alpha = static_cast<float>(std::clamp((kSeconds - (now - shownAt_)) / 0.5, 0.0, 1.0));
  const Letterbox& box = renderer.letterbox();
  const engine::Rect strip = box.toWindow(kStrip);
  renderer.painter().fillShape(engine::Sprite::rounded({strip.width, strip.height}, 0.2f), strip.center(),
                               {1, 1}, 0, engine::Color{0.1f, 0.1f, 0.12f, 0.92f * alpha});
  const engine::Color ink{1, 1, 1, 1};
  TextRequest request{
      text_, 40, box.scale, false, ink, (kStrip.width - 60) * box.scale, engine::TextAlign::Center, false};
  renderer.drawText(request, strip, alpha);
}

}  // namespace desktop
