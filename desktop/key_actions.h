#pragma once

namespace engine {
class Runtime;
}

namespace desktop {

// What Escape (and a phone's back button) does besides reaching the game as a key: it presses
// the close or back control of whatever is open on top, as a player would with the pointer.
// Such a control is a shown, interactable button named "BackButton" or ending in
// "CloseButton" that nothing covers. Returns true when it pressed one.
bool pressCloseControl(engine::Runtime& runtime);

// What Enter does in a form: while a text field without a submit action of its own has the
// focus, it presses the form's button, the first shown, interactable button that follows the
// field under the same parent. Returns true when it pressed one.
bool submitFocusedForm(engine::Runtime& runtime);

}  // namespace desktop
