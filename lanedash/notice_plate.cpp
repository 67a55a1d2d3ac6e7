/*
 * Fits the plate to its label every frame: an opacity of 0.9 and a half-faded label give 0.45.
 * Anchor and offset are copied, while the size stays as built.
 */
#include "lanedash/notice_plate.h"

#include "engine/object.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

namespace lanedash {

void NoticePlate::lateUpdate() {
  const engine::Label* text = label.get();
  auto* plate = object().get<engine::Image>();
  if (!text || !plate) return;
  plate->color.a = opacity * text->color.a;
  const auto* from = text->object().get<engine::UiRect>();
  auto* to = object().get<engine::UiRect>();
  if (from && to) {
    to->anchor = from->anchor;
    to->offset = from->offset;
  }
}

}  // namespace lanedash
