#pragma once

#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/ui/label.h"

namespace lanedash {

// Fades a label's alpha from its value when the routine begins to `endValue`, linearly over
// `duration` seconds of game time, keeping its colour. The last alpha applied is `endValue`.
// The label is held by handle: a label removed meanwhile ends the fade.
engine::Routine fadeLabel(engine::Ref<engine::Label> label, float endValue, float duration);

}  // namespace lanedash
