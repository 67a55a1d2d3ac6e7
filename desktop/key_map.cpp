/*
 * Translates SDL keycodes into engine keys and picks out those that type a character; both
 * functions need the engine's letters to run consecutively from A to Z.
 */
#include "desktop/key_map.h"

namespace desktop {

std::optional<engine::Key> mapKey(SDL_Keycode key) {
  // SDL's letter keycodes are consecutive too, so the offset carries over: SDLK_c is 2 past SDLK_a
  // and becomes the key 2 past Key::A.
  if (key >= SDLK_a && key <= SDLK_z) {
    return static_cast<engine::Key>(static_cast<int>(engine::Key::A) + (key - SDLK_a));
  }
  switch (key) {
    case SDLK_SPACE:
      return engine::Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return engine::Key::Enter;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:  // a phone's back button
      return engine::Key::Escape;
    case SDLK_TAB:
      return engine::Key::Tab;
    case SDLK_BACKSPACE:
      return engine::Key::Backspace;
    case SDLK_LEFT:
      return engine::Key::Left;
    case SDLK_RIGHT:
      return engine::Key::Right;
    case SDLK_UP:
      return engine::Key::Up;
    case SDLK_DOWN:
      return engine::Key::Down;
    default:
      return std::nullopt;
  }
}

bool typesText(engine::Key key) {
  return (key >= engine::Key::A && key <= engine::Key::Z) || key == engine::Key::Space;
}

}  // namespace desktop
