/*
 * Lets Escape and Enter work the interface by clicking the button a pointer would have used. Both
 * functions return the click's result, or false when nothing suitable is found, so the caller can
 * pass the key on to the game.
 */
#include "desktop/key_actions.h"

#include <string_view>

#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace desktop {

namespace {
bool isCloseControlName(std::string_view name) {
  constexpr std::string_view kSuffix = "CloseButton";
  // "ShopCloseButton" matches but "ShopBackButton" does not; the size check keeps the subtraction
  // from wrapping on shorter names.
  return name == "BackButton" ||
         (name.size() >= kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix);
}

bool within(const engine::Object* object, const engine::Object& ancestor) {
  for (; object; object = object->parent()) {
    if (object == &ancestor) return true;
  }
  return false;
}

engine::Button* shownButton(engine::Object& object) {
  auto* button = object.get<engine::Button>();
  return button && button->interactable && button->isActiveAndEnabled() ? button : nullptr;
}
}  // namespace

bool pressCloseControl(engine::Runtime& runtime) {
  engine::UiSystem& ui = runtime.ui();
  const auto order = ui.drawOrder();
  // From the top down: the first close control the pointer could reach is the one in view.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    engine::Object& object = **it;
    if (!isCloseControlName(object.name())) continue;
    engine::Button* button = shownButton(object);
    if (!button) continue;
    engine::Component* top = ui.controlAt(engine::screenRectOf(object).center());
    // The topmost control may be the button's object or a descendant of it; anything else means
    // the button is covered, and the search moves on down.
    if (top && within(&top->object(), object)) return button->click();
  }
  return false;
}

bool submitFocusedForm(engine::Runtime& runtime) {
  engine::TextField* field = runtime.ui().focused();
  // A field with its own onSubmit is left to handle Enter itself.
  if (!field || field->onSubmit) return false;
  engine::Object* form = field->object().parent();
  if (!form) return false;
  bool afterField = false;
  for (std::size_t i = 0; engine::Object* sibling = form->child(i); ++i) {
    if (sibling == &field->object()) {
      afterField = true;
    } else if (afterField) {
      // Only direct siblings after the field count, so a button placed before it is not pressed.
      if (engine::Button* button = shownButton(*sibling)) return button->click();
    }
  }
  return false;
}

}  // namespace desktop
