#pragma once

#include <functional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"

namespace engine {
class Runtime;
}

namespace lanedash::ui {

// Where a UI element sits in its parent: anchor point, offset from it, size (reference pixels).
struct Place {
  engine::Vec2 anchor{0.5f, 0.5f};
  engine::Vec2 offset;
  engine::Vec2 size{100, 100};
};

// The bottom strip of the screen (reference pixels) belongs to the banner advertisement: no
// control or hint is placed in it.
inline constexpr float kBannerHeight = 160;

// The screen-filling root of a scene's interface.
engine::Object& canvas(engine::Runtime& rt, std::string name);
// An empty rectangle to group elements.
engine::Object& group(engine::Runtime& rt, std::string name, engine::Object& parent, Place place);
// A coloured panel; a blocking one keeps the pointer from what lies under it.
engine::Image& panel(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                     engine::Color color, bool blocksPointer = true);
// A panel that fills its parent.
engine::Image& fullPanel(engine::Runtime& rt, std::string name, engine::Object& parent, engine::Color color);
engine::Image& picture(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                       engine::Sprite sprite, engine::Color color);
engine::Label& label(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                     std::string text, float fontSize, engine::Color color = engine::Color::white(),
                     bool bold = false);
// A button with a background and a caption (its child "Text").
engine::Button& button(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                       std::string caption, engine::Color background, std::function<void()> onClick,
                       float fontSize = 56);

// The palette of the game's interface.
namespace colors {
inline constexpr engine::Color kShade{0.05f, 0.06f, 0.09f, 0.78f};
inline constexpr engine::Color kCard{0.13f, 0.15f, 0.2f,
                                     1};  // opaque: nothing of the menu shows through a card
inline constexpr engine::Color kAccent{0.98f, 0.55f, 0.16f, 1};
inline constexpr engine::Color kGood{0.22f, 0.72f, 0.42f, 1};
inline constexpr engine::Color kCalm{0.26f, 0.47f, 0.85f, 1};
inline constexpr engine::Color kQuiet{0.36f, 0.38f, 0.45f, 1};
inline constexpr engine::Color kDanger{0.86f, 0.24f, 0.26f, 1};
inline constexpr engine::Color kGold{1, 0.82f, 0.2f, 1};
inline constexpr engine::Color kText{0.96f, 0.96f, 0.98f, 1};
inline constexpr engine::Color kDim{0.75f, 0.77f, 0.82f, 1};
}  // namespace colors

}  // namespace lanedash::ui
