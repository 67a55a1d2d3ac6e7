#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/runtime.h"

namespace engine {

// A short burst effect (sparks, splash): the front end draws particles for `duration`
// seconds after each play().
class Effect : public Component {
 public:
  Color color = Color::white();
  float duration = 0.5f;
  float radius = 1;
  int particles = 12;

  std::unique_ptr<Component> clone() const override { return std::make_unique<Effect>(*this); }

  void play() { playedAt_ = runtime().time(); }
  bool playing() const { return playedAt_ >= 0 && runtime().time() - playedAt_ < duration; }
  double playedAt() const { return playedAt_; }

 private:
  double playedAt_ = -1;
};

}  // namespace engine
