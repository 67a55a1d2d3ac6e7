#pragma once

#include <SDL.h>

#include <optional>

#include "engine/input.h"

namespace desktop {

// The engine key for an SDL key (by its meaning on the player's layout), if the game knows it.
std::optional<engine::Key> mapKey(SDL_Keycode key);

// Keys that write a character into a text field (letters and space), as opposed to the
// editing and navigation keys.
bool typesText(engine::Key key);

}  // namespace desktop
