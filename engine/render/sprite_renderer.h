#pragma once

#include "engine/component.h"
#include "engine/render/sprite.h"

namespace engine {

// Draws a sprite at its object's transform. Higher orders are drawn on top.
class SpriteRenderer : public Component {
 public:
  Sprite sprite;
  Color color = Color::white();
  int sortingOrder = 0;
  bool flipX = false;

  std::unique_ptr<Component> clone() const override { return std::make_unique<SpriteRenderer>(*this); }
};

}  // namespace engine
