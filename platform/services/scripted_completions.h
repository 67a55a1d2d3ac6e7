#pragma once

#include <cstddef>
#include <deque>
#include <functional>

#include "base/main_queue.h"

namespace platform {

// The answers of a scripted service: posted to the main queue as soon as they are made, or, while
// the test holds them, kept in order until it releases them. Used from the test's thread only.
class ScriptedCompletions {
 public:
  explicit ScriptedCompletions(base::MainQueue& mainQueue) : mainQueue_(mainQueue) {}

  void hold() { holding_ = true; }
  // Stops holding and posts everything held, in order.
  void releaseAll() {
    holding_ = false;
    while (!held_.empty()) releaseNext();
  }
  // Posts the oldest held answer; false when none is held.
  bool releaseNext() {
    if (held_.empty()) return false;
    mainQueue_.post(std::move(held_.front()));
    held_.pop_front();
    return true;
  }
  std::size_t heldCount() const { return held_.size(); }

  void deliver(std::function<void()> completion) {
    if (holding_) {
      held_.push_back(std::move(completion));
    } else {
      mainQueue_.post(std::move(completion));
    }
  }

 private:
  base::MainQueue& mainQueue_;
  bool holding_ = false;
  std::deque<std::function<void()>> held_;
};

}  // namespace platform
