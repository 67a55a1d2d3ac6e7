#pragma once

#include <functional>

#include "engine/component.h"

namespace engine {

// A horizontal slider; dragging it sets the value between minValue and maxValue.
class Slider : public Component {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool interactable = true;
  std::function<void(float)> onValueChanged;

  std::unique_ptr<Component> clone() const override { return std::make_unique<Slider>(*this); }

  float value() const { return value_; }
  // Clamps into the range; calls onValueChanged when the value changes.
  void setValue(float value);
  // The value as a fraction of the range, 0 to 1.
  float normalized() const { return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0; }

 private:
  float value_ = 0;
};

}  // namespace engine
