#pragma once

#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

// A text label. The text may carry simple rich-text tags (<b>, <color=#rrggbb>, <size=N>);
// plainText() is what it reads as without them.
class Label : public Component {
 public:
  std::string text;
  Color color = Color::black();
  float fontSize = 48;
  TextAlign align = TextAlign::Center;
  bool bold = false;

  std::unique_ptr<Component> clone() const override { return std::make_unique<Label>(*this); }

  std::string plainText() const;
};

}  // namespace engine
