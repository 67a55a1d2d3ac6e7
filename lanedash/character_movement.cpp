#include "lanedash/character_movement.h"

#include "engine/runtime.h"

namespace lanedash {

void CharacterMovement::update() {
  engine::Runtime& rt = runtime();
  const float step = speedRotate * static_cast<float>(rt.deltaTime());
  float turn = 0;
  if (isRotatingLeft) turn += step;
  if (isRotatingRight) turn -= step;
  if (rt.input().keyHeld(engine::Key::A)) turn += step;
  if (rt.input().keyHeld(engine::Key::D)) turn -= step;
  // Counter-clockwise is positive about the axis out of the screen.
  if (turn != 0) transform().rotate({0, 0, turn});
}

}  // namespace lanedash
