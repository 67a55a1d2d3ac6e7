/*
 * Polls the label and toggles only the image component, so this object itself stays active; an
 * unbound label counts as empty.
 */
#include "splashrun/plate_follows_text.h"

#include "engine/object.h"
#include "engine/ui/image.h"

namespace splashrun {

void Plate_Follows_Text::lateUpdate() {
  auto* plate = getComponent<engine::Image>();
  if (!plate) return;
  const bool saying = text && !text->plainText().empty();
  if (plate->enabled() != saying) plate->setEnabled(saying);
}

}  // namespace splashrun
