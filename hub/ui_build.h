#pragma once

#include <functional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"

namespace engine {
class Runtime;
}

// Builders of the games' interfaces, in the portrait reference layout (1080 x 1920). Each game
// keeps its palette and the look of its panels and buttons; the construction is shared.
namespace hub::ui {

// The bottom strip of every screen belongs to the banner advertisement: no control or hint is
// placed in it, since a press there belongs to the banner.
inline constexpr float kBannerHeight = 160;

// Where an element sits in its parent: the anchor point (0 to 1 of the parent), the offset of its
// centre from it and its size, in reference pixels.
struct Place {
  engine::Vec2 anchor{0.5f, 0.5f};
  engine::Vec2 offset;
  engine::Vec2 size{100, 100};
};

// How a game's buttons look and sound: the corner roundness of the background, the caption's
// colour and the sound every press makes (none when null).
struct ButtonLook {
  float roundness = 0.3f;
  engine::Color caption = engine::Color::white();
  void (*pressSound)(engine::Runtime&) = nullptr;
};

// The screen-filling root of a scene's interface.
engine::Object& canvas(engine::Runtime& rt, std::string name);
// An empty rectangle to group elements.
engine::Object& group(engine::Runtime& rt, std::string name, engine::Object& parent, Place place);
// A rounded panel (roundness: the corner radius as a share of the shorter side); a blocking one
// keeps the pointer from what lies under it.
engine::Image& panel(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                     engine::Color color, float roundness, bool blocksPointer = true);
// A panel over the whole of its parent.
engine::Image& cover(engine::Runtime& rt, std::string name, engine::Object& parent, engine::Color color,
                     bool blocksPointer = true);
engine::Image& picture(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                       engine::Sprite sprite, engine::Color color);
engine::Label& label(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                     std::string text, float fontSize, engine::Color color = engine::Color::white(),
                     bool bold = false);
// A button with a background and its caption in a bold child label "Text" (none when the caption
// is empty).
engine::Button& button(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                       std::string caption, engine::Color background, std::function<void()> onClick,
                       float fontSize, const ButtonLook& look);

// Actions that show or hide a panel, if it still exists.
std::function<void()> showing(engine::Object& panel);
std::function<void()> hiding(engine::Object& panel);

}  // namespace hub::ui
