/*
 * Builds interface elements as engine objects: each builder creates an object, gives it a UiRect
 * for its position and then adds the image, label or button it is for. The placed builders go
 * through group, so a Place becomes a rectangle in one spot, while canvas and cover stretch over
 * the space they are given. A builder hands back what it made, so the caller can adjust it
 * further.
 */
#include "hub/ui_build.h"

#include "engine/runtime.h"
#include "engine/ui/ui_rect.h"

namespace hub::ui {

namespace {
void stretchOver(engine::Object& object) {
  auto& rect = object.add<engine::UiRect>();
  rect.stretch = true;
  rect.size = {0, 0};
}
}  // namespace

engine::Object& canvas(engine::Runtime& rt, std::string name) {
  engine::Object& root = rt.createObject(std::move(name));
  stretchOver(root);
  return root;
}

engine::Object& group(engine::Runtime& rt, std::string name, engine::Object& parent, Place place) {
  engine::Object& object = rt.createObject(std::move(name), &parent);
  auto& rect = object.add<engine::UiRect>();
  rect.anchor = place.anchor;
  rect.offset = place.offset;
  rect.size = place.size;
  return object;
}

engine::Image& panel(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                     engine::Color color, float roundness, bool blocksPointer) {
  auto& image = group(rt, std::move(name), parent, place).add<engine::Image>();
  image.color = color;
  image.sprite = engine::Sprite::rounded(place.size, roundness);
  image.blocksPointer = blocksPointer;
  return image;
}

engine::Image& cover(engine::Runtime& rt, std::string name, engine::Object& parent, engine::Color color,
                     bool blocksPointer) {
  // Made directly rather than through group, which would give the object a UiRect besides the one
  // stretchOver adds.
  engine::Object& object = rt.createObject(std::move(name), &parent);
  stretchOver(object);
  auto& image = object.add<engine::Image>();
  image.color = color;
  // The stretched rectangle has size 0 x 0, so the sprite takes the reference screen size instead.
  image.sprite = engine::Sprite::rect({engine::kReferenceWidth, engine::kReferenceHeight});
  image.blocksPointer = blocksPointer;
  return image;
}

engine::Image& picture(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                       engine::Sprite sprite, engine::Color color) {
  auto& image = group(rt, std::move(name), parent, place).add<engine::Image>();
  image.sprite = std::move(sprite);
  image.color = color;
  return image;
}

engine::Label& label(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                     std::string text, float fontSize, engine::Color color, bool bold) {
  auto& label = group(rt, std::move(name), parent, place).add<engine::Label>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.color = color;
  label.bold = bold;
  return label;
}

engine::Button& button(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                       std::string caption, engine::Color background, std::function<void()> onClick,
                       float fontSize, const ButtonLook& look) {
  engine::Object& object = group(rt, std::move(name), parent, place);
  auto& image = object.add<engine::Image>();
  image.color = background;
  image.sprite = engine::Sprite::rounded(place.size, look.roundness);
  auto& control = object.add<engine::Button>();
  // The sound is copied out of look, so look may be a temporary; rt is held by reference and has
  // to outlive the button.
  if (look.pressSound) {
    // Every press is heard, before the action (which may leave the scene).
    control.onClick = [&rt, sound = look.pressSound, onClick = std::move(onClick)] {
      sound(rt);
      // Calling an empty std::function throws, so a button without an action needs this test.
      if (onClick) onClick();
    };
  } else {
    control.onClick = std::move(onClick);
  }
  if (!caption.empty()) {
    // Centred with the button's own size: a 300 x 100 button gets a 300 x 100 label on its middle.
    label(rt, "Text", object, {{0.5f, 0.5f}, {0, 0}, place.size}, std::move(caption), fontSize, look.caption,
          true);
  }
  return control;
}

std::function<void()> showing(engine::Object& panel) {
  // The action may run long after the panel was removed. A Ref can be tested for that, where a
  // plain reference would dangle.
  return [ref = engine::Ref<engine::Object>(panel)] {
    if (ref) ref->setActive(true);
  };
}

std::function<void()> hiding(engine::Object& panel) {
  return [ref = engine::Ref<engine::Object>(panel)] {
    if (ref) ref->setActive(false);
  };
}

}  // namespace hub::ui
