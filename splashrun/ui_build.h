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

namespace splashrun::ui {

// Where a UI element sits in its parent: anchor point (0 to 1 of the parent), offset from it
// and size, in reference pixels.
struct Place {
  engine::Vec2 anchor{0.5f, 0.5f};
  engine::Vec2 offset;
  engine::Vec2 size{100, 100};
};

engine::Object& canvas(engine::Runtime& rt, std::string name);
engine::Object& group(engine::Runtime& rt, std::string name, engine::Object& parent, Place place);
// A rounded panel; it keeps the pointer from what lies under it.
engine::Image& panel(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                     engine::Color color);
// A panel over the whole screen.
engine::Image& cover(engine::Runtime& rt, std::string name, engine::Object& parent, engine::Color color);
engine::Label& label(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                     std::string text, float fontSize, engine::Color color, bool bold = false);
// A button with a background and a caption; each press is heard.
engine::Button& button(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                       std::string caption, engine::Color background, std::function<void()> onClick,
                       float fontSize = 52);

// The advertising banner's strip along the bottom of the screen, in reference pixels: no
// control lies in it, since a press there belongs to the banner.
inline constexpr float kBannerHeight = 160;

namespace colors {
inline constexpr engine::Color kShade{0.02f, 0.08f, 0.16f, 0.72f};
inline constexpr engine::Color kCard{0.08f, 0.2f, 0.34f, 1};
inline constexpr engine::Color kWater{0.2f, 0.62f, 0.98f, 1};
inline constexpr engine::Color kGood{0.2f, 0.74f, 0.42f, 1};
inline constexpr engine::Color kSun{1, 0.74f, 0.16f, 1};
inline constexpr engine::Color kDanger{0.9f, 0.26f, 0.28f, 1};
inline constexpr engine::Color kQuiet{0.3f, 0.38f, 0.5f, 1};
inline constexpr engine::Color kText{0.97f, 0.98f, 1, 1};
inline constexpr engine::Color kDim{0.75f, 0.84f, 0.93f, 1};
}  // namespace colors

}  // namespace splashrun::ui
