#pragma once

#include "engine/component.h"

namespace splashrun {

// Grows its object from `from` to `to` times its size over `duration` seconds: the splash of a
// broken wall or a beaten enemy, and the ring of the bonus stage's start and end.
class Burst : public engine::Component {
 public:
  float from = 0.4f;
  float to = 2.5f;
  float duration = 0.6f;

  void update() override;

 private:
  float age_ = 0;
};

}  // namespace splashrun
