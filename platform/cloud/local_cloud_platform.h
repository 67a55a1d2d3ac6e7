#pragma once

#include <atomic>

#include "base/main_queue.h"
#include "platform/cloud/cloud_platform.h"
#include "platform/cloud/request_worker.h"

namespace platform {

// The local cloud needs nothing on the device: every check answers with the configured status
// (Available unless a test or the configuration says otherwise), on the platform's worker thread.
class LocalCloudPlatform final : public CloudPlatform {
 public:
  LocalCloudPlatform(base::MainQueue& mainQueue, DependencyStatus status = DependencyStatus::Available);

  void checkDependencies(std::function<void(DependencyStatus)> answer) override;
  void setAnalyticsEnabled(bool enabled) override { analyticsEnabled_ = enabled; }

  bool analyticsEnabled() const { return analyticsEnabled_; }
  // Blocks until every check asked so far has been answered.
  void flush() { worker_.flush(); }

 private:
  const DependencyStatus status_;
  std::atomic<bool> analyticsEnabled_ = false;
  RequestWorker worker_;
};

}  // namespace platform
