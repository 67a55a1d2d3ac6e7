#include "lanedash/start_keys.h"

#include "engine/runtime.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace lanedash {

namespace {
bool within(const engine::Object* object, const engine::Object& ancestor) {
  for (; object; object = object->parent()) {
    if (object == &ancestor) return true;
  }
  return false;
}
}  // namespace

void StartKeys::update() {
  engine::Runtime& rt = runtime();
  const engine::Input& input = rt.input();
  if (!input.keyDown(engine::Key::Enter) && !input.keyDown(engine::Key::Space)) return;
  engine::Button* start = button.get();
  if (!start || !start->interactable || !start->isActiveAndEnabled()) return;
  // Where a tap on its centre would land: on the control itself (or its caption), not on a panel.
  const engine::Component* top = rt.ui().controlAt(engine::screenRectOf(start->object()).center());
  if (top && within(&top->object(), start->object())) start->click();
}

}  // namespace lanedash
