#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// Where a UI object sits in the portrait reference layout (1080 x 1920, y down).
// Its centre is `offset` away from the anchor point of the parent's rectangle (the nearest
// ancestor with a UiRect, else the whole screen); anchor (0.5, 0.5) is the parent's centre,
// (0, 0) its top-left corner. A stretched rectangle fills its parent, less `size` on each side.
class UiRect : public Component {
 public:
  Vec2 anchor{0.5f, 0.5f};
  Vec2 offset;
  Vec2 size{100, 100};
  bool stretch = false;

  std::unique_ptr<Component> clone() const override { return std::make_unique<UiRect>(*this); }

  Rect screenRect() const;
};

// The screen rectangle of an object's UiRect; the whole screen when it has none.
Rect screenRectOf(const Object& object);

}  // namespace engine
