#include "splashrun/ui_build.h"

#include "engine/runtime.h"
#include "engine/ui/ui_rect.h"
#include "splashrun/sounds.h"

namespace splashrun::ui {

engine::Object& canvas(engine::Runtime& rt, std::string name) {
  engine::Object& root = rt.createObject(std::move(name));
  auto& rect = root.add<engine::UiRect>();
  rect.stretch = true;
  rect.size = {0, 0};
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
                     engine::Color color) {
  auto& image = group(rt, std::move(name), parent, place).add<engine::Image>();
  image.color = color;
  image.sprite = engine::Sprite::rounded(place.size, 0.08f);
  image.blocksPointer = true;
  return image;
}

engine::Image& cover(engine::Runtime& rt, std::string name, engine::Object& parent, engine::Color color) {
  engine::Object& object = canvas(rt, std::move(name));
  object.setParent(&parent);
  auto& image = object.add<engine::Image>();
  image.color = color;
  image.sprite = engine::Sprite::rect({engine::kReferenceWidth, engine::kReferenceHeight});
  image.blocksPointer = true;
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
                       float fontSize) {
  engine::Object& object = group(rt, std::move(name), parent, place);
  auto& image = object.add<engine::Image>();
  image.color = background;
  image.sprite = engine::Sprite::rounded(place.size, 0.3f);
  auto& control = object.add<engine::Button>();
  control.onClick = [&rt, onClick = std::move(onClick)] {
    playSound(rt, Sound::Button);
    if (onClick) onClick();
  };
  if (!caption.empty()) {
    label(rt, "Text", object, {{0.5f, 0.5f}, {0, 0}, place.size}, std::move(caption), fontSize, colors::kText,
          true);
  }
  return control;
}

}  // namespace splashrun::ui
