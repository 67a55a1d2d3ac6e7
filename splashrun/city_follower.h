#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace engine {
class Object;
}

namespace splashrun {

// Keeps a city's repeating pattern of buildings around the runner: the city moves along the
// road in whole periods of its pattern, so the buildings seem to stand still.
class City_Follower : public engine::Component {
 public:
  engine::Ref<engine::Object> runner;
  float period = 120;

  void lateUpdate() override;
};

}  // namespace splashrun
