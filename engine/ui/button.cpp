/*
 * Presses a button from code, noting the click before onClick so that controls the handler shows
 * accept presses at once.
 */
#include "engine/ui/button.h"

#include "engine/runtime.h"
#include "engine/ui/ui_system.h"

namespace engine {

bool Button::click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  if (FrameObserver* observer = runtime().frameObserver()) observer->buttonPressedByCode(*this);
  runtime().ui().select(this);
  runtime().ui().noteClick();
  if (onClick) onClick();
  return true;
}

}  // namespace engine
