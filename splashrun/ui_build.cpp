/*
 * Builds this game's panels and buttons by handing the work to the shared hub::ui builders with
 * its own style filled in, so a caller passes only name, place, text and colours.
 */
#include "splashrun/ui_build.h"

#include "splashrun/sounds.h"

namespace splashrun::ui {

namespace {
void pressSound(engine::Runtime& rt) {
  playSound(rt, Sound::Button);
}
}  // namespace

engine::Image& panel(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                     engine::Color color) {
  return hub::ui::panel(rt, std::move(name), parent, place, color, 0.08f);
}

engine::Button& button(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                       std::string caption, engine::Color background, std::function<void()> onClick,
                       float fontSize) {
  // Rec. 709 weights: kSun gives about 0.75 and gets dark ink, kGood about 0.60 and keeps the
  // light text.
  const float luminance = 0.2126f * background.r + 0.7152f * background.g + 0.0722f * background.b;
  const engine::Color ink = luminance > 0.7f ? colors::kInk : colors::kText;
  return hub::ui::button(rt, std::move(name), parent, place, std::move(caption), background,
                         std::move(onClick), fontSize, {0.3f, ink, pressSound});
}

}  // namespace splashrun::ui
