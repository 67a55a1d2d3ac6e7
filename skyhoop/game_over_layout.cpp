/*
 * Recomputes positions and card height from the stored full layout on each pass, so the shift
 * cannot add up; unset references are skipped.
 */
#include "skyhoop/game_over_layout.h"

#include "engine/ui/ui_rect.h"

namespace skyhoop {

void GameOverLayout::arrange() {
  const float shift = multiplier && multiplier->activeSelf() ? 0 : rowHeight;
  for (int i = 0; i < 2; ++i) {
    if (!below[i]) continue;
    if (auto* rect = below[i]->get<engine::UiRect>()) rect->offset.y = belowTops[i] - shift;
  }
  if (card) {
    if (auto* rect = card->get<engine::UiRect>()) rect->size.y = fullCardHeight - shift;
  }
}

}  // namespace skyhoop
