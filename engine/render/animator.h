#pragma once

#include <string>

#include "engine/component.h"
#include "engine/runtime.h"

namespace engine {

// Plays named animation states. The games only ask for a state by name and read which
// one is current; the front end may draw the state (a pulse, a shake) from its name.
class Animator : public Component {
 public:
  std::string defaultState = "Idle";

  void awake() override {
    if (state_.empty()) state_ = defaultState;
  }
  void play(std::string state) {
    state_ = std::move(state);
    startedAt_ = runtime().time();
  }
  std::unique_ptr<Component> clone() const override {
    auto copy = std::make_unique<Animator>(*this);
    copy->state_.clear();
    copy->startedAt_ = 0;
    return copy;
  }
  const std::string& currentState() const { return state_; }
  bool isPlaying(const std::string& state) const { return state_ == state; }
  double stateTime() const { return runtime().time() - startedAt_; }

 private:
  std::string state_;
  double startedAt_ = 0;
};

}  // namespace engine
