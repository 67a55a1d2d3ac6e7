#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace skyhoop {

// Keeps the game-over card free of holes: the multiplier shows only once the continues are used
// up, so the buttons below it move up into its row while it is hidden, and the card shrinks by
// that row.
class GameOverLayout : public engine::Component {
 public:
  // The row the multiplier takes, and what moves when it is hidden.
  float rowHeight = 0;
  float fullCardHeight = 0;
  engine::Ref<engine::Object> multiplier;
  engine::Ref<engine::Object> card;
  engine::Ref<engine::Object> below[2];
  float belowTops[2] = {0, 0};

  void onEnable() override { arrange(); }
  void lateUpdate() override { arrange(); }

 private:
  void arrange();
};

}  // namespace skyhoop
