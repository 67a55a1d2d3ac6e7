/*
 * Advances the runtime by whole frames of one fixed length and turns scripted presses, typing,
 * taps and keys into input or direct control calls. Input calls only record state, so a frame must
 * run before the game sees it, while press() and type() act on the control at once and run no
 * frame.
 */
#include "engine/harness.h"

#include <cmath>

#include "engine/check.h"
#include "engine/ui/button.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_system.h"

namespace engine {

void Harness::frames(int count) {
  for (int i = 0; i < count; ++i) {
    // Outside services finish their work first, so their answers land in the same frame
    // on every run; what they answer is still held back by their latency.
    runtime_.mainQueue().waitForOutsideWork();
    runtime_.frame(frameTime_);
    elapsed_ += frameTime_;
  }
}

void Harness::seconds(double duration) {
  // An endless duration would never return.
  ENGINE_CHECK(std::isfinite(duration), runtime_.log(),
               "The harness cannot run an endless number of seconds");
  // The small margin absorbs rounding in the summed frame times: at 1/60 s a frame, seconds(0.1)
  // stops after six frames even if their sum lands just under 0.1. A zero or negative duration
  // runs none.
  double end = elapsed_ + duration - 1e-9;
  while (elapsed_ < end) frames(1);
}

Button* Harness::button(std::string_view objectName) const {
  Object* object = runtime_.find(objectName);
  return object ? object->get<Button>() : nullptr;
}

TextField* Harness::textField(std::string_view objectName) const {
  Object* object = runtime_.find(objectName);
  return object ? object->get<TextField>() : nullptr;
}

bool Harness::press(std::string_view objectName) {
  Button* target = button(objectName);
  if (!target) {
    runtime_.log().warning("No shown button named '" + std::string(objectName) + "'");
    return false;
  }
  if (!target->click()) {
    runtime_.log().warning("Button '" + std::string(objectName) + "' is not interactable");
    return false;
  }
  return true;
}

bool Harness::type(std::string_view objectName, const std::string& text) {
  TextField* field = textField(objectName);
  if (!field || !field->interactable) {
    runtime_.log().warning("No shown text field named '" + std::string(objectName) + "'");
    return false;
  }
  runtime_.ui().focus(field);
  field->setText(text);
  return true;
}

void Harness::tap(Vec2 position) {
  pointerDown(position);
  // Without this frame the down and up edges would land in the same one, and no frame would see
  // the pointer held.
  frames(1);
  pointerUp(position);
  frames(1);
}

void Harness::pressKey(Key key) {
  keyDown(key);
  frames(1);
  // The key-up edge stays pending until the caller runs the next frame.
  keyUp(key);
}

}  // namespace engine
