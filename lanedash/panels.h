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

// Escape and P pause a running game and resume a paused one, as the pause control and the
// panel's resume control do. Nothing happens on the start and game-over screens.
class PauseKeys : public engine::Component {
 public:
  engine::Ref<Pause> pause;

  void update() override;
};

}  // namespace lanedash
