#pragma once

#include <string>
#include <vector>

#include "platform/services/tracking.h"

namespace platform {

// Tracking for tests: keeps the tokens in order.
class ScriptedTracking final : public Tracking {
 public:
  void trackEvent(std::string token) override { tokens_.push_back(std::move(token)); }
  const std::vector<std::string>& tokens() const { return tokens_; }

 private:
  std::vector<std::string> tokens_;
};

}  // namespace platform
