#pragma once

#include <algorithm>
#include <cmath>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace testing_support {

// The relative luminance of an sRGB colour (its alpha left aside), 0 for black to 1 for white.
inline double relativeLuminance(engine::Color c) {
  auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// How far apart two luminances stand: 1 (alike) to 21 (black on white).
inline double contrastRatio(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// `top` drawn over an opaque `below`.
inline engine::Color over(engine::Color top, engine::Color below) {
  const float a = std::clamp(top.a, 0.0f, 1.0f);
  return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a), top.b * a + below.b * (1 - a), 1};
}

// The fill an interface object draws under its children, if any: its picture (tinted as its button
// is), or a bare button's own colour.
inline bool fillOf(const engine::Object& o, engine::Color& fill) {
  const auto* image = o.get<engine::Image>();
  const auto* button = o.get<engine::Button>();
  if (image && image->enabled() && image->fillAmount >= 1) {
    fill = image->color;
    if (button && button->enabled()) {
      const engine::Color tint = button->interactable ? button->normalColor : button->disabledColor;
      fill = {fill.r * tint.r, fill.g * tint.g, fill.b * tint.b, fill.a * tint.a};
    }
    return true;
  }
  if (!image && button && button->enabled()) {
    fill = button->interactable ? button->normalColor : button->disabledColor;
    return true;
  }
  return false;
}

// The lowest contrast a shown label's (opaque) text can have against what is drawn behind it: the
// fills of the interface objects drawn before it (itself included) that cover its whole rectangle,
// over any colour at all of the world beneath. Fills that cover only part of it are not counted,
// so the answer never flatters.
inline double worstContrastBehind(engine::Runtime& runtime, const engine::Label& label) {
  const engine::Rect area = engine::screenRectOf(label.object());
  auto covers = [&](const engine::Rect& r) {
    return r.x <= area.x && r.y <= area.y && r.x + r.width >= area.x + area.width &&
           r.y + r.height >= area.y + area.height;
  };
  // The world may be anything from black to white: both ends, laid under the same fills.
  engine::Color onBlack{0, 0, 0, 1}, onWhite{1, 1, 1, 1};
  for (engine::Object* o : runtime.ui().drawOrder()) {
    engine::Color fill;
    if (covers(engine::screenRectOf(*o)) && fillOf(*o, fill)) {
      onBlack = over(fill, onBlack);
      onWhite = over(fill, onWhite);
    }
    if (o == &label.object()) break;
  }
  const double low = relativeLuminance(onBlack), high = relativeLuminance(onWhite);
  const double text = relativeLuminance(label.color);
  // A background that can match the text's own lightness gives no contrast at all.
  if (text >= low && text <= high) return 1;
  return std::min(contrastRatio(text, low), contrastRatio(text, high));
}

}  // namespace testing_support
