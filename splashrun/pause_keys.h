#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace splashrun {

class Level_Manager_Script;

// Escape and P, for a player at a keyboard: a run in play pauses as with its pause button, and
// a paused one goes on as with "DEVAM ET". In the menu and behind the game-over panel they do
// nothing.
class Pause_Keys : public engine::Component {
 public:
  engine::Ref<Level_Manager_Script> manager;

  void update() override;
};

}  // namespace splashrun
