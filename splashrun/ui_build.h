#pragma once

#include "hub/ui_build.h"

namespace splashrun::ui {

using hub::ui::canvas;
using hub::ui::cover;
using hub::ui::group;
using hub::ui::kBannerHeight;
using hub::ui::label;
using hub::ui::Place;

// A rounded panel; it keeps the pointer from what lies under it.
engine::Image& panel(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                     engine::Color color);
// A button with a background and a caption; each press is heard. The caption is white, or dark ink
// on a light background, where white would hardly read.
engine::Button& button(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                       std::string caption, engine::Color background, std::function<void()> onClick,
                       float fontSize = 52);

namespace colors {
inline constexpr engine::Color kShade{0.02f, 0.08f, 0.16f, 0.72f};
inline constexpr engine::Color kCard{0.08f, 0.2f, 0.34f, 1};
inline constexpr engine::Color kWater{0.2f, 0.62f, 0.98f, 1};
inline constexpr engine::Color kGood{0.2f, 0.74f, 0.42f, 1};
inline constexpr engine::Color kSun{1, 0.74f, 0.16f, 1};
inline constexpr engine::Color kDanger{0.9f, 0.26f, 0.28f, 1};
// The plate under a text of a run, and the warning red that reads on it (kDanger does not).
inline constexpr engine::Color kPlate{0.02f, 0.08f, 0.16f, 0.85f};
inline constexpr engine::Color kAlarm{1, 0.45f, 0.45f, 1};
inline constexpr engine::Color kQuiet{0.3f, 0.38f, 0.5f, 1};
inline constexpr engine::Color kText{0.97f, 0.98f, 1, 1};
inline constexpr engine::Color kDim{0.75f, 0.84f, 0.93f, 1};
inline constexpr engine::Color kInk{0.05f, 0.12f, 0.24f, 1};
}  // namespace colors

}  // namespace splashrun::ui
