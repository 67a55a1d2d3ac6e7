/*
 * Stores the clamped value and notifies only on change, so a handler setting the same value again
 * ends there.
 */
#include "engine/ui/slider.h"

#include "engine/math.h"

namespace engine {

void Slider::setValue(float value) {
  float clamped = clamp(value, minValue, maxValue);
  if (clamped == value_) return;
  value_ = clamped;
  if (onValueChanged) onValueChanged(value_);
}

}  // namespace engine
