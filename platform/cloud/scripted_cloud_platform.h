#pragma once

#include <functional>
#include <vector>

#include "platform/cloud/cloud_platform.h"

namespace platform {

// A cloud platform for tests: dependency checks wait until the test answers them, and the answer
// then runs on a thread of its own, as the real platform's does.
class ScriptedCloudPlatform final : public CloudPlatform {
 public:
  void checkDependencies(std::function<void(DependencyStatus)> answer) override {
    waiting_.push_back(std::move(answer));
  }
  void setAnalyticsEnabled(bool enabled) override { analyticsSwitches_.push_back(enabled); }

  std::size_t waitingChecks() const { return waiting_.size(); }
  // Answers every waiting check with `status` on another thread; returns once all have run.
  void answerChecks(DependencyStatus status);
  // Every setAnalyticsEnabled call, in order.
  const std::vector<bool>& analyticsSwitches() const { return analyticsSwitches_; }

 private:
  std::vector<std::function<void(DependencyStatus)>> waiting_;
  std::vector<bool> analyticsSwitches_;
};

}  // namespace platform
