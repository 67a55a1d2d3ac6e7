#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

class Runtime;
class Object;
class Component;
class TextField;

// Turns the pointer and the typed text into UI events once a frame: presses buttons,
// drags sliders, focuses text fields, and tells the input whether the pointer is over a
// control. The last pressed control is the selected one.
class UiSystem {
 public:
  explicit UiSystem(Runtime& runtime) : runtime_(runtime) {}

  void process();
  // Forgets pressed, selected and focused controls (a scene was unloaded).
  void reset();

  Component* selected() const { return selected_.get(); }
  void select(Component* control) { selected_ = control; }
  TextField* focused() const;
  void focus(TextField* field);

  // The topmost control (button, slider, text field or blocking image) at a point, or null.
  Component* controlAt(Vec2 point) const;
  // Every shown object with a rectangle, in drawing order (later ones on top).
  std::vector<Object*> drawOrder() const;

 private:
  void handleTyping();

  Runtime& runtime_;
  Ref<Component> pressed_;
  Ref<Component> selected_;
  Ref<Component> focused_;
};

}  // namespace engine
