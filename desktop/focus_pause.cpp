/*
 * Finds the pause button by its object's name and clicks it; a missing object or an unusable
 * button just gives false.
 */
#include "desktop/focus_pause.h"

#include "engine/runtime.h"
#include "engine/ui/button.h"

namespace desktop {

bool pauseOnFocusLoss(engine::Runtime& runtime) {
  if (runtime.timeScale() == 0) return false;
  engine::Object* object = runtime.find(kPauseButtonName);
  if (!object) return false;
  auto* button = object->get<engine::Button>();
  if (!button || !button->interactable || !button->isActiveAndEnabled()) return false;
  return button->click();
}

}  // namespace desktop
