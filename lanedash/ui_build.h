#pragma once

#include "hub/ui_build.h"

namespace lanedash::ui {

using hub::ui::canvas;
using hub::ui::group;
using hub::ui::kBannerHeight;
using hub::ui::label;
using hub::ui::picture;
using hub::ui::Place;

// A coloured panel; a blocking one keeps the pointer from what lies under it.
engine::Image& panel(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                     engine::Color color, bool blocksPointer = true);
// A panel that fills its parent.
engine::Image& fullPanel(engine::Runtime& rt, std::string name, engine::Object& parent, engine::Color color);
// A button with a background and a caption (its child "Text"); each press is heard.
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
