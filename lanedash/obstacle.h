#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace lanedash {

// A falling block: its first child gets a random turn, then it falls at its own speed.
class Obstacle : public engine::Component {
 public:
  float speed = 3;
  std::vector<engine::Ref<engine::Object>> transforms;

  void start() override;
  void update() override;
};

}  // namespace lanedash
