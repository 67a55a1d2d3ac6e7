#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace lanedash {

// Opens and closes the game-over panel. Closing it starts a new game by reloading the scene.
class GameoverScreen : public engine::Component {
 public:
  engine::Ref<engine::Object> ui;
  engine::Ref<engine::Object> pauseButton;

  void Toggle();
};

// Opens and closes the pause panel; time stands still while it is open.
class Pause : public engine::Component {
 public:
  engine::Ref<engine::Object> ui;
  engine::Ref<engine::Object> pauseButton;

  void Toggle();
};

}  // namespace lanedash
