/*
 * Wraps the hub's interface builders with the arguments this game keeps constant, so its screens
 * pass only what varies.
 */
#include "lanedash/ui_build.h"

#include "lanedash/sounds.h"

namespace lanedash::ui {

namespace {
// Passed to the hub's button builder as the press sound. Going through playSound makes a press
// obey the mute setting, and leaves it silent in a scene that has no GameSounds.
void pressSound(engine::Runtime& rt) {
  playSound(rt, Sound::Button);
}
}  // namespace

engine::Image& panel(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                     engine::Color color, bool blocksPointer) {
  return hub::ui::panel(rt, std::move(name), parent, place, color, 0.06f, blocksPointer);
}

engine::Image& fullPanel(engine::Runtime& rt, std::string name, engine::Object& parent, engine::Color color) {
  return hub::ui::cover(rt, std::move(name), parent, color);
}

engine::Button& button(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                       std::string caption, engine::Color background, std::function<void()> onClick,
                       float fontSize) {
  return hub::ui::button(rt, std::move(name), parent, place, std::move(caption), background,
                         std::move(onClick), fontSize, {0.3f, colors::kText, pressSound});
}

}  // namespace lanedash::ui
