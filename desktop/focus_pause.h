#pragma once

namespace engine {
class Runtime;
}

namespace desktop {

// The name of the object whose button pauses a game. A game that has a pause button puts it
// on an object of this name; the front end presses it when the window loses focus.
inline constexpr const char* kPauseButtonName = "PauseButton";

// Pauses a running game the way its own pause button would: only while time runs (time
// scale above 0) and only when an active, interactable button sits on "PauseButton".
// Returns true when it pressed the button.
bool pauseOnFocusLoss(engine::Runtime& runtime);

}  // namespace desktop
