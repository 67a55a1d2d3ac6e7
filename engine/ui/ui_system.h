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
//
// A control that appears on its own (made, or shown with its panel) while the player is tapping
// away takes no press for kPressGuardSeconds of real time, nor any tap of the run of taps that was
// going on when it appeared: a finger tapping at the game when a panel comes up under it does not
// press the panel's buttons by accident, however long it keeps tapping. Tapping away means the
// pointer went down at most kTapRunGapSeconds before the control appeared, or in a run of taps
// (each at most that long after the one before) that began before then; the first tap after a
// pause longer than that is taken. A control that appeared
// in answer to a press (in the frame a button was clicked), and the taps of a run begun after it
// appeared, are taken at once. A held-back tap still lands on the control (it reaches nothing
// under it). A script's or a test's click() is not held back.
class UiSystem {
 public:
  static constexpr double kPressGuardSeconds = 0.3;
  static constexpr double kTapRunGapSeconds = 0.6;

  explicit UiSystem(Runtime& runtime) : runtime_(runtime) {}

  void process();
  // Forgets pressed, selected and focused controls (a scene was unloaded).
  void reset();

  Component* selected() const { return selected_.get(); }
  // A button was pressed now: what appears in this frame answers that press.
  void noteClick();
  void select(Component* control) { selected_ = control; }
  TextField* focused() const;
  void focus(TextField* field);

  // The topmost control (button, slider, text field or blocking image) at a point, or null.
  Component* controlAt(Vec2 point) const;
  // Every shown object with a rectangle, in drawing order (later ones on top).
  std::vector<Object*> drawOrder() const;

 private:
  void handleTyping();
  // Whether a press that begins now may press the control (see the guard above).
  bool settled(const Component& control) const;

  Runtime& runtime_;
  Ref<Component> pressed_;
  Ref<Component> selected_;
  Ref<Component> focused_;
  // Unscaled times: the last pointer down (wherever it landed), the first down of the run of taps
  // it belongs to, and the last click.
  double lastPressAt_ = -1e9;
  double tapRunSince_ = -1e9;
  double lastClickAt_ = -1e9;
};

}  // namespace engine
