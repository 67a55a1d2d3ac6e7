#pragma once

#include "engine/component.h"

namespace lanedash {

// Turns the character about its centre while a turn control (or the key A or D, or an arrow
// key) is held.
class CharacterMovement : public engine::Component {
 public:
  bool isRotatingLeft = false;
  bool isRotatingRight = false;
  float speedRotate = 250;

  void update() override;

  void leftButtonPointerDown() { isRotatingLeft = true; }
  void leftButtonPointerUp() { isRotatingLeft = false; }
  void rightButtonPointerDown() { isRotatingRight = true; }
  void rightButtonPointerUp() { isRotatingRight = false; }
};

}  // namespace lanedash
