/*
 * Begins a hold only when a press starts on this very object, and reports its end once.
 */
#include "lanedash/hold_control.h"

#include "engine/runtime.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"

namespace lanedash {

void HoldControl::update() {
  engine::Runtime& rt = runtime();
  const engine::Input& input = rt.input();
  if (!held_ && input.pointerDown()) {
    engine::Component* under = rt.ui().controlAt(input.pointerPosition());
    if (under && &under->object() == &object()) {
      held_ = true;
      if (onPress) onPress();
    }
  }
  // Also ends a hold whose release was never reported, since the pointer is then no longer held.
  if (held_ && (input.pointerUp() || !input.pointerHeld())) release();
}

void HoldControl::release() {
  if (!held_) return;
  held_ = false;
  if (onRelease) onRelease();
}

}  // namespace lanedash
