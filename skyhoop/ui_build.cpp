/*
 * Wraps the hub's panel, cover and button builders with this game's fixed settings. Cards and
 * covers are handed back as their objects, so callers work with the object and not with the panel
 * component.
 */
#include "skyhoop/ui_build.h"

namespace skyhoop::ui {

engine::Object& card(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                     engine::Color color, bool blocksPointer) {
  return hub::ui::panel(rt, std::move(name), parent, place, color, 0.05f, blocksPointer).object();
}

engine::Object& cover(engine::Runtime& rt, std::string name, engine::Object& parent, engine::Color color,
                      bool blocksPointer) {
  return hub::ui::cover(rt, std::move(name), parent, color, blocksPointer).object();
}

// The strings and the callback arrive by value and are moved on to the hub builder.
engine::Button& button(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                       std::string caption, engine::Color background, std::function<void()> onClick,
                       float fontSize, engine::Color captionColor) {
  return hub::ui::button(rt, std::move(name), parent, place, std::move(caption), background,
                         std::move(onClick), fontSize, {0.35f, captionColor});
}

}  // namespace skyhoop::ui
