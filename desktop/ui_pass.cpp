/*
 * Walks the interface objects in draw order and paints each from the components it carries: image
 * or button plate first, then slider, text field and label, so an object's own label ends up on
 * top. Each rectangle is converted to window pixels before drawing, and lengths kept in reference
 * pixels are multiplied by the letterbox scale to match. The draw methods share one painter, so a
 * method that narrows its clip sets it back to the whole letterboxed picture before it returns. A
 * partly filled radial image also borrows scratch_, whose contents last only for that one draw.
 */
#include <algorithm>
#include <cmath>

#include "desktop/renderer.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace desktop {

using engine::Color;
using engine::Rect;
using engine::Vec2;

namespace {

constexpr float kFieldPadding = 18;  // reference pixels between a text field's edge and its text
const Color kTrackColor = Color::rgb(200, 204, 212);
const Color kSliderFill = Color::rgb(64, 140, 240);
const Color kFieldBorder = Color::rgb(150, 156, 166);

Color buttonTint(const engine::Button& button) {
  // Tested first, so a button that is not interactable keeps its disabled colour even while it is
  // pressed.
  if (!button.interactable) return button.disabledColor;
  return button.pressed() ? button.pressedColor : button.normalColor;
}

// Where a ray from the rectangle's centre at `angle` (radians, clockwise from up, y down)
// leaves the rectangle, or the ellipse inside it.
Vec2 rimPoint(const Rect& r, float angle, bool ellipse) {
  Vec2 c = r.center();
  float dx = std::sin(angle), dy = -std::cos(angle);
  float hw = r.width / 2, hh = r.height / 2;
  if (ellipse) return {c.x + dx * hw, c.y + dy * hh};
  // The distance along the ray to the vertical sides and, below, to the level ones; the nearer is
  // the exit. A ray almost parallel to a pair of sides gets a huge distance instead of a division
  // by zero. For a 100 x 40 rectangle at 45 degrees, tx is about 70.7 and ty about 28.3, so the
  // point lies 20 right of and 20 above the centre.
  float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
  float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
  float t = std::min(tx, ty);
  return {c.x + dx * t, c.y + dy * t};
}

// Rectangles that do not overlap give a width or height of 0, never a negative one.
Rect intersection(const Rect& a, const Rect& b) {
  float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  float right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
  return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

}  // namespace

void Renderer::drawUi(engine::Runtime& runtime) {
  engine::UiSystem& ui = runtime.ui();
  const engine::TextField* focused = ui.focused();
  // Unscaled time keeps the caret blinking while the game's time scale is 0.
  double now = runtime.unscaledTime();
  for (engine::Object* object : ui.drawOrder()) {
    Rect rect = letterbox_.toWindow(engine::screenRectOf(*object));
    auto* image = object->get<engine::Image>();
    auto* button = object->get<engine::Button>();
    // A disabled component counts as absent: a disabled button no longer tints its image, and a
    // disabled image leaves an enabled button to draw its own plate.
    if (image && !image->enabled()) image = nullptr;
    if (button && !button->enabled()) button = nullptr;
    if (image) {
      drawImage(*image, rect, button ? buttonTint(*button) : Color::white());
    } else if (button) {
      painter_.fillShape(engine::Sprite::rounded({rect.width, rect.height}, 0.2f), rect.center(), {1, 1}, 0,
                         buttonTint(*button));
    }
    if (auto* slider = object->get<engine::Slider>(); slider && slider->enabled()) drawSlider(*slider, rect);
    if (auto* field = object->get<engine::TextField>(); field && field->enabled()) {
      drawTextField(*field, rect, field == focused, now);
    }
    if (auto* label = object->get<engine::Label>(); label && label->enabled()) drawLabel(*label, rect);
  }
}

void Renderer::drawImage(const engine::Image& image, const Rect& rect, Color tint) {
  Color color = multiply(image.color, tint);
  float fill = engine::clamp01(image.fillAmount);
  if (color.a <= 0 || fill <= 0 || rect.width <= 0 || rect.height <= 0) return;
  const engine::Sprite& sprite = image.sprite;
  // A sprite size of 0 is replaced by 1 to keep the division below finite. A 2 x 1 sprite in a 100
  // x 50 rectangle gets the scale 50, 50.
  Vec2 unit{sprite.size.x != 0 ? sprite.size.x : 1, sprite.size.y != 0 ? sprite.size.y : 1};
  Vec2 scale{rect.width / unit.x, rect.height / unit.y};
  auto drawWhole = [&] { painter_.fillShape(sprite, rect.center(), scale, 0, color); };
  if (image.fillMethod == engine::FillMethod::None || fill >= 1) {
    drawWhole();
    return;
  }
  // The clip to go back to after a partial fill: the whole reference picture in window pixels.
  Rect screen = letterbox_.toWindow(Rect{0, 0, engine::kReferenceWidth, engine::kReferenceHeight});
  switch (image.fillMethod) {
    case engine::FillMethod::Horizontal:
      painter_.clip({rect.x, rect.y, rect.width * fill, rect.height});
      drawWhole();
      painter_.clip(screen);
      break;
    case engine::FillMethod::Vertical:
      // Fills from the bottom up, like a gauge.
      painter_.clip({rect.x, rect.y + rect.height * (1 - fill), rect.width, rect.height * fill});
      drawWhole();
      painter_.clip(screen);
      break;
    case engine::FillMethod::Radial: {
      // Clockwise from the top.
      bool ellipse = sprite.shape == engine::Shape::Circle;
      // A full turn would take 64 segments, so a fill of 0.25 takes 16, with 17 rim points because
      // both ends are included. At least two segments are kept for very small fills.
      int segments = std::max(2, static_cast<int>(std::ceil(64 * fill)));
      scratch_.clear();
      for (int i = 0; i <= segments; ++i) {
        float angle = 2 * engine::kPi * fill * static_cast<float>(i) / static_cast<float>(segments);
        scratch_.push_back(rimPoint(rect, angle, ellipse));
      }
      painter_.fillFan(rect.center(), scratch_, color, false);
      break;
    }
    case engine::FillMethod::None:
      break;
  }
}

void Renderer::drawLabel(const engine::Label& label, const Rect& rect) {
  if (label.color.a <= 0 || label.text.empty()) return;
  TextRequest request{label.text,  label.fontSize, letterbox_.scale, label.bold,
                      label.color, rect.width,     label.align,      true};
  const TextImage* image = text_.get(request);
  if (!image) return;
  // Text stays inside its label: lines below the first that do not fit are left out whole
  // rather than cut through or drawn over the neighbours; what is kept is centred.
  float kept = static_cast<float>(image->height);
  // Text taller than the label is cut back to the height of the lines that fit, and that reduced
  // height is what gets centred.
  if (kept > rect.height) kept = static_cast<float>(image->heightOfLinesWithin(rect.height));
  float top = rect.y + (rect.height - kept) / 2;
  Rect box{rect.x, std::max(top, rect.y), rect.width,
           std::min(top + kept, rect.y + rect.height) - std::max(top, rect.y)};
  Rect screen = letterbox_.toWindow(Rect{0, 0, engine::kReferenceWidth, engine::kReferenceHeight});
  Rect visible = intersection(box, screen);
  // Returning here is fine without restoring the clip, as it has not been changed yet.
  if (visible.width < 1 || visible.height < 1) return;
  painter_.clip(visible);
  // The text is placed by the full label rectangle and the unclamped top; the clip alone decides
  // which part of it shows.
  placeText(*image, label.align, rect, top, label.color.a);
  painter_.clip(screen);
}

void Renderer::drawSlider(const engine::Slider& slider, const Rect& rect) {
  float alpha = slider.interactable ? 1.0f : 0.5f;
  float trackHeight = std::max(2.0f, rect.height * 0.3f);
  float y = rect.y + (rect.height - trackHeight) / 2;
  float t = engine::clamp01(slider.normalized());
  auto faded = [alpha](Color c) { return Color{c.r, c.g, c.b, c.a * alpha}; };
  painter_.fillRect({rect.x, y, rect.width, trackHeight}, faded(kTrackColor));
  painter_.fillRect({rect.x, y, rect.width * t, trackHeight}, faded(kSliderFill));
  float knob = rect.height;
  // The knob is centred on the end of the fill, so at 0 or 1 half of it reaches past the
  // rectangle's side. No clip is set here that would cut it.
  Vec2 centre{rect.x + rect.width * t, rect.y + rect.height / 2};
  painter_.fillShape(engine::Sprite::circle(1), centre, {knob, knob}, 0, faded(kFieldBorder));
  painter_.fillShape(engine::Sprite::circle(1), centre, {knob * 0.8f, knob * 0.8f}, 0, faded(Color::white()));
}

void Renderer::drawTextField(const engine::TextField& field, const Rect& rect, bool focused, double now) {
  // The plain border and white background are drawn only when the object has no Image at all; a
  // disabled Image still suppresses them.
  if (!field.object().get<engine::Image>()) {
    float border = std::max(1.0f, 3 * letterbox_.scale);
    painter_.fillRect(rect, focused ? kSliderFill : kFieldBorder);
    painter_.fillRect({rect.x + border, rect.y + border, rect.width - 2 * border, rect.height - 2 * border},
                      Color::white());
  }
  float padding = kFieldPadding * letterbox_.scale;
  // The padding is taken off both sides, and a field narrower than the two together gets an inner
  // width of 0.
  Rect inner{rect.x + padding, rect.y, std::max(0.0f, rect.width - 2 * padding), rect.height};
  std::string shown = field.displayText();
  bool placeholder = shown.empty();
  Color color = field.textColor;
  if (placeholder) color.a *= 0.45f;
  TextRequest request{placeholder ? field.placeholder : shown,
                      field.fontSize,
                      letterbox_.scale,
                      false,
                      color,
                      0,
                      engine::TextAlign::Left,
                      false};
  const TextImage* image = request.text.empty() ? nullptr : text_.get(request);
  // A placeholder counts as zero width, so the caret stands at the start of the field and the hint
  // never scrolls.
  const float textWidth = image && !placeholder ? static_cast<float>(image->width) : 0;
  const float caretWidth = std::max(1.0f, 3 * letterbox_.scale);
  // A text longer than the field scrolls to the left, so that its end, where the player
  // types, and the caret after it stay in view. Nothing is drawn over the padding.
  const float scroll = std::max(0.0f, textWidth + 1 + caretWidth - inner.width);
  // With scale 1, a text 300 wide and an inner width of 200, the caret is 3 wide and scroll is 300
  // + 1 + 3 - 200 = 104. The outer intersection keeps the clip inside the field when the padding
  // is wider than the field itself.
  painter_.clip(intersection({inner.x, rect.y, inner.width, rect.height}, rect));
  if (image) {
    placeText(*image, engine::TextAlign::Left,
              {inner.x - scroll, inner.y, inner.width + scroll, inner.height},
              rect.y + (rect.height - static_cast<float>(image->height)) / 2, color.a);
  }
  // A caret that blinks twice a second after the text, on the unscaled clock.
  if (focused && std::fmod(now, 1.0) < 0.5) {
    float caretHeight = field.fontSize * letterbox_.scale * 1.1f;
    // When the text scrolls, this puts the caret's right edge exactly on the inner edge: 300 - 104
    // + 1 = 197, plus its width of 3, is 200.
    float x = inner.x + textWidth - scroll + 1;
    painter_.fillRect({x, rect.y + (rect.height - caretHeight) / 2, caretWidth, caretHeight},
                      field.textColor);
  }
  painter_.clip(letterbox_.toWindow(Rect{0, 0, engine::kReferenceWidth, engine::kReferenceHeight}));
}

}  // namespace desktop
