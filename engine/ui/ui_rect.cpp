/*
 * Computes screen rectangles on demand by recursing through ancestors that have a UiRect, up to
 * the reference screen.
 */
#include "engine/ui/ui_rect.h"

#include "engine/object.h"

namespace engine {

namespace {
Rect parentRect(const Object& object) {
  for (const Object* p = object.parent(); p; p = p->parent()) {
    if (auto* rect = p->get<UiRect>()) return rect->screenRect();
  }
  return {0, 0, kReferenceWidth, kReferenceHeight};
}
}  // namespace

Rect UiRect::screenRect() const {
  Rect parent = parentRect(object());
  if (stretch) {
    // With size (20, 20) on the bare screen this gives {20, 20, 1040, 1880}.
    return {parent.x + size.x, parent.y + size.y, parent.width - 2 * size.x, parent.height - 2 * size.y};
  }
  // The default anchor and size on the bare screen give centre (540, 960) and corner (490, 910).
  Vec2 center{parent.x + anchor.x * parent.width + offset.x, parent.y + anchor.y * parent.height + offset.y};
  return {center.x - size.x / 2, center.y - size.y / 2, size.x, size.y};
}

Rect screenRectOf(const Object& object) {
  if (auto* rect = object.get<UiRect>()) return rect->screenRect();
  return parentRect(object);
}

}  // namespace engine
