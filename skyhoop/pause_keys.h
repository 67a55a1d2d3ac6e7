#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/ref.h"
#include "skyhoop/ad_controller.h"
#include "skyhoop/ball_move.h"

namespace skyhoop {

// Escape and P, for a player at a keyboard: a running round pauses as with its pause button, and
// a paused one goes on as after a tap, without the flap. Before the first tap and behind the
// game-over panel they do nothing.
class PauseKeys : public engine::Component {
 public:
  engine::Ref<BallMove> ball;
  engine::Ref<AdController> pauser;

  void update() override;

  std::unique_ptr<engine::Component> clone() const override { return std::make_unique<PauseKeys>(*this); }
};

}  // namespace skyhoop
