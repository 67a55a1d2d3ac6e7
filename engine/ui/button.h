#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// A pressable control. onClick runs when the pointer goes down and up on it while it is
// interactable, or when click() is called (a test or a script pressing it by name).
class Button : public Component {
 public:
  bool interactable = true;
  std::function<void()> onClick;
  Color normalColor = Color::rgb(255, 255, 255);
  Color pressedColor = Color::rgb(200, 200, 200);
  Color disabledColor = Color::rgb(160, 160, 160, 128);

  std::unique_ptr<Component> clone() const override {
    auto copy = std::make_unique<Button>(*this);
    copy->pressed_ = false;
    return copy;
  }
  // Presses the button as a player would; false when it is not interactable or not shown.
  bool click();
  bool pressed() const { return pressed_; }

 private:
  friend class UiSystem;
  bool pressed_ = false;
};

}  // namespace engine
