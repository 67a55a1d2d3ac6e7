#include "platform/cloud/local_cloud_platform.h"

namespace platform {

LocalCloudPlatform::LocalCloudPlatform(base::MainQueue& mainQueue, DependencyStatus status)
    : status_(status), worker_(mainQueue, std::chrono::milliseconds(0)) {}

void LocalCloudPlatform::checkDependencies(std::function<void(DependencyStatus)> answer) {
  worker_.submit([status = status_, answer = std::move(answer)]() -> std::function<void()> {
    if (answer) answer(status);
    return {};  // answered here, on the worker; nothing goes to the main queue
  });
}

}  // namespace platform
