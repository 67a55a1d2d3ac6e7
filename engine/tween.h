#pragma once

#include <functional>
#include <memory>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// How a tween's progress (0 to 1 of its duration) becomes the share of the way covered.
enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,  // (1 - cos(pi t)) / 2
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
};

// The eased share for a progress `t` in [0, 1]; 0 and 1 map to themselves.
float ease(Ease curve, float t);

namespace detail {
struct TweenState;
}

// A handle to a running tween. Empty handles, and handles of tweens that completed, were
// killed or died with their owner, read as not active.
class Tween {
 public:
  Tween() = default;
  bool active() const;
  // Stops it where it is; its on-complete action does not run.
  void kill();

 private:
  friend struct TweenFactory;
  explicit Tween(std::shared_ptr<detail::TweenState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::TweenState> state_;
};

// Drives a value from what `get` reads when the tween starts to `end` over `duration`
// seconds of scaled game time, writing it through `set` once a frame (in the routine pass,
// after update()). The last write is exactly `end`, on the frame the duration is over; then
// `onComplete` runs. A tween stands still at time scale 0 and dies with `owner` (or when the
// owner's object is deactivated), like the owner's waiting routines. Any number may run at
// once, on the same value too: each writes in turn.
Tween tweenTo(Component& owner, std::function<float()> get, std::function<void(float)> set, float end,
              double duration, Ease curve = Ease::Linear, std::function<void()> onComplete = {});
Tween tweenTo(Component& owner, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end,
              double duration, Ease curve = Ease::Linear, std::function<void()> onComplete = {});
Tween tweenTo(Component& owner, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
              double duration, Ease curve = Ease::Linear, std::function<void()> onComplete = {});

}  // namespace engine
