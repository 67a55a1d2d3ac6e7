#pragma once

#include "engine/component.h"

namespace lanedash {

// A falling bonus; a block that touches it takes it away.
class Bonus : public engine::Component {
 public:
  float speed = 3;

  void update() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace lanedash
