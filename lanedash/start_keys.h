#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/button.h"

namespace lanedash {

// Enter and Space press the start control at a keyboard (the menu's play button, the play
// scene's start button), as a tap on it would: only while it is shown, interactable and nothing
// (a panel, a popup) lies over it.
class StartKeys : public engine::Component {
 public:
  engine::Ref<engine::Button> button;

  void update() override;
};

}  // namespace lanedash
