/*
 * Turns one frame's pointer and keyboard state into UI events. process() finds the topmost control
 * under the pointer, then handles down, held and up in that sequence, so a press and release
 * within one frame can still click. Typing comes last and goes to the field the pointer has just
 * focused. pressed_ links the frames of one press, while the stored press and click times let
 * settled() decide whether a newly shown control may take it.
 */
#include "engine/ui/ui_system.h"

#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_rect.h"

namespace engine {

namespace {
// Parents come before their children. An inactive or dying object hides its whole subtree, while
// one without a UiRect is left out but its children are still visited.
void collect(const std::vector<Object*>& objects, std::vector<Object*>& out) {
  for (Object* o : objects) {
    if (!o->activeInHierarchy() || o->markedForDestruction()) continue;
    if (o->get<UiRect>()) out.push_back(o);
    collect(o->children(), out);
  }
}

// The control of an object that takes the pointer, if any.
Component* pointerTarget(Object& o) {
  if (auto* button = o.get<Button>(); button && button->enabled()) return button;
  if (auto* slider = o.get<Slider>(); slider && slider->enabled()) return slider;
  if (auto* field = o.get<TextField>(); field && field->enabled()) return field;
  if (auto* image = o.get<Image>(); image && image->enabled() && image->blocksPointer) return image;
  return nullptr;
}

// False for a blocking image, which therefore catches the pointer without ever becoming pressed or
// selected.
bool interactable(Component* control) {
  if (auto* button = dynamic_cast<Button*>(control)) return button->interactable;
  if (auto* slider = dynamic_cast<Slider*>(control)) return slider->interactable;
  if (auto* field = dynamic_cast<TextField*>(control)) return field->interactable;
  return false;
}
}  // namespace

std::vector<Object*> UiSystem::drawOrder() const {
  std::vector<Object*> order;
  collect(runtime_.roots(), order);
  return order;
}

Component* UiSystem::controlAt(Vec2 point) const {
  auto order = drawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Component* target = pointerTarget(**it);
    if (target && screenRectOf(**it).contains(point)) return target;
  }
  return nullptr;
}

TextField* UiSystem::focused() const {
  return dynamic_cast<TextField*>(focused_.get());
}

void UiSystem::focus(TextField* field) {
  focused_ = field;
}

void UiSystem::reset() {
  pressed_.reset();
  selected_.reset();
  focused_.reset();
}

void UiSystem::process() {
  Input& input = runtime_.input();
  // Walking the UI costs a little; only do it when the pointer or the keyboard did something.
  bool pointerActive = input.pointerDown() || input.pointerHeld() || input.pointerUp();
  if (pointerActive) {
    Component* under = controlAt(input.pointerPosition());
    input.setPointerOverUi(under != nullptr);
    if (input.pointerDown()) {
      pressed_.reset();
      // settled() must run before lastPressAt_ and tapRunSince_ are updated below, since it
      // compares this press with the earlier ones.
      if (under && interactable(under) && settled(*under)) {
        pressed_ = under;
        selected_ = under;
        if (auto* button = dynamic_cast<Button*>(under)) button->pressed_ = true;
      }
      // The cast gives null for anything but a text field, so pressing elsewhere, or a refused
      // press, drops the focus.
      focused_ = dynamic_cast<TextField*>(pressed_.get());
      const double now = runtime_.unscaledTime();
      // Presses at 10.0, 10.5 and 11.0 form one run since 10.0; one at 11.7 comes 0.7 later and
      // starts a new run.
      if (now - lastPressAt_ > kTapRunGapSeconds) tapRunSince_ = now;
      lastPressAt_ = now;
    }
    if (auto* slider = dynamic_cast<Slider*>(pressed_.get()); slider && input.pointerHeld()) {
      Rect rect = screenRectOf(slider->object());
      // A pointer at x 150 on a slider from 100, 200 wide, gives 0.25; dragging past either end
      // stays at that end.
      float t = rect.width > 0 ? clamp01((input.pointerPosition().x - rect.x) / rect.width) : 0;
      slider->setValue(slider->minValue + t * (slider->maxValue - slider->minValue));
    }
    if (input.pointerUp()) {
      Component* released = pressed_.get();
      pressed_.reset();
      if (auto* button = dynamic_cast<Button*>(released)) {
        button->pressed_ = false;
        // The release must land on the button that was pressed, so sliding off before letting go
        // cancels the click.
        if (under == button && button->interactable && button->isActiveAndEnabled() && button->onClick) {
          noteClick();
          button->onClick();
        }
      }
    }
  } else {
    input.setPointerOverUi(false);
  }
  handleTyping();
}

void UiSystem::noteClick() {
  lastClickAt_ = runtime_.unscaledTime();
}

bool UiSystem::settled(const Component& control) const {
  const double now = runtime_.unscaledTime();
  const double shown = control.object().shownSince();
  // Say a control appears at 10.0 during taps at 9.0, 9.5 and 9.9. A tap at 10.2 is refused by
  // both tests, one at 10.6 by the run alone, and one at 11.3, after a 0.7 pause, is taken.
  const bool justAppeared = now - shown < kPressGuardSeconds;
  // Read before this press joins the run: the last press and where its run began.
  const bool tappingWhenItAppeared =
      lastPressAt_ <= shown ? lastPressAt_ >= shown - kTapRunGapSeconds : tapRunSince_ <= shown;
  // A run of taps that began before the control appeared is the finger still tapping at the game:
  // none of it presses the control, however long it goes on; the first tap after a pause does.
  const bool runFromBefore = now - lastPressAt_ <= kTapRunGapSeconds && tapRunSince_ <= shown;
  // Matches only the exact time noteClick() stored, and overrides both refusals.
  const bool answeredAPress = shown == lastClickAt_;
  return !((justAppeared && tappingWhenItAppeared) || runFromBefore) || answeredAPress;
}

void UiSystem::handleTyping() {
  Input& input = runtime_.input();
  TextField* field = focused();
  if (!field || !field->isActiveAndEnabled() || !field->interactable) return;
  if (!input.typedText().empty()) field->append(input.typedText());
  if (input.keyDown(Key::Backspace)) field->backspace();
  // Runs after typing and Backspace, so the submitted text includes this frame's edits.
  if (input.keyDown(Key::Enter) && field->onSubmit) field->onSubmit(field->text());
  if (input.keyDown(Key::Tab)) {
    // Tab moves the focus to the next shown text field, wrapping around.
    std::vector<TextField*> fields;
    for (Object* o : drawOrder()) {
      if (auto* f = o->get<TextField>(); f && f->interactable && f->enabled()) fields.push_back(f);
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i] == field) {
        // With three fields, index 2 goes on to 0; a lone field keeps the focus.
        focused_ = fields[(i + 1) % fields.size()];
        break;
      }
    }
  }
}

}  // namespace engine
