#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render/sprite.h"

namespace engine {

enum class FillMethod { None, Horizontal, Vertical, Radial };

// A coloured UI picture (a panel background, an icon, a bar). A partly filled image shows
// the first `fillAmount` of itself. A blocking image catches the pointer like a control.
class Image : public Component {
 public:
  Color color = Color::white();
  Sprite sprite = Sprite::rect();
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;
  bool blocksPointer = false;

  std::unique_ptr<Component> clone() const override { return std::make_unique<Image>(*this); }
};

}  // namespace engine
