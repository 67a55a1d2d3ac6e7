#include "lanedash/character_movement.h"

#include "engine/runtime.h"

namespace lanedash {

void CharacterMovement::update() {
  engine::Runtime& rt = runtime();
  const float step = speedRotate * static_cast<float>(rt.deltaTime());
  float turn = 0;
  if (isRotatingLeft) turn += step;
  if (isRotatingRight) turn -= step;
  const engine::Input& input = rt.input();
  // The arrow keys work as A and D (a player at a keyboard reaches for them first).
  if (input.keyHeld(engine::Key::A) || input.keyHeld(engine::Key::Left)) turn += step;
  if (input.keyHeld(engine::Key::D) || input.keyHeld(engine::Key::Right)) turn -= step;
  // Counter-clockwise is positive about the axis out of the screen.
  if (turn != 0) transform().rotate({0, 0, turn});
}

}  // namespace lanedash
