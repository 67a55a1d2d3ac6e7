#pragma once

#include <functional>

#include "engine/component.h"

namespace lanedash {

// A control that reports its press and its release (a turn control held down), rather than
// a click. Its object needs a rectangle and a blocking image, so panels above it cover it.
class HoldControl : public engine::Component {
 public:
  std::function<void()> onPress;
  std::function<void()> onRelease;

  bool held() const { return held_; }

  void update() override;
  void onDisable() override { release(); }

 private:
  void release();
  bool held_ = false;
};

}  // namespace lanedash
