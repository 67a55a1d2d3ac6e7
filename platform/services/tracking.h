#pragma once

#include <string>

namespace platform {

// Install attribution and event tracking: the app reports events by their tokens and reads no
// answer.
class Tracking {
 public:
  virtual ~Tracking() = default;

  virtual void trackEvent(std::string token) = 0;
};

}  // namespace platform
