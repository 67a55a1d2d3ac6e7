#pragma once

#include "hub/ui_build.h"

// Builders of the Skyhoop screens' interface, in the portrait reference layout (1080 x 1920).
namespace skyhoop::ui {

using hub::ui::canvas;
using hub::ui::group;
using hub::ui::hiding;
using hub::ui::kBannerHeight;
using hub::ui::label;
using hub::ui::picture;
using hub::ui::Place;
using hub::ui::showing;

// A rounded card; a blocking one keeps the pointer from what lies under it.
engine::Object& card(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                     engine::Color color, bool blocksPointer = true);
// A panel over the whole of its parent.
engine::Object& cover(engine::Runtime& rt, std::string name, engine::Object& parent, engine::Color color,
                      bool blocksPointer = true);
namespace colors {
inline constexpr engine::Color kShade{0.04f, 0.06f, 0.12f, 0.72f};
inline constexpr engine::Color kCard{0.1f, 0.14f, 0.24f, 1};
inline constexpr engine::Color kSky{0.3f, 0.62f, 0.95f, 1};
inline constexpr engine::Color kSun{1, 0.78f, 0.2f, 1};
inline constexpr engine::Color kGo{0.2f, 0.76f, 0.44f, 1};
inline constexpr engine::Color kPlain{0.3f, 0.36f, 0.5f, 1};
inline constexpr engine::Color kHot{0.95f, 0.36f, 0.3f, 1};
inline constexpr engine::Color kText{0.97f, 0.98f, 1, 1};
inline constexpr engine::Color kSoft{0.76f, 0.8f, 0.9f, 1};
// The round's HUD plates: dark and nearly opaque, so their text reads over any sky or piece.
inline constexpr engine::Color kHudPlate{0.04f, 0.07f, 0.16f, 0.82f};
inline constexpr engine::Color kGaugeTrack{1, 1, 1, 0.18f};
// Text on the light kSun, where white would hardly read.
inline constexpr engine::Color kOnSun{0.08f, 0.16f, 0.36f, 1};
}  // namespace colors

// A button with its caption in a child label "Text" (none when the caption is empty).
engine::Button& button(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                       std::string caption, engine::Color background, std::function<void()> onClick,
                       float fontSize = 52, engine::Color captionColor = colors::kText);

}  // namespace skyhoop::ui
