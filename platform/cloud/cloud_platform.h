#pragma once

#include <functional>
#include <string_view>

namespace platform {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdateRequired,
  UnavailableOther,
};

// The status's name as it appears in log lines, e.g. "Available", "UnavailableMissing".
std::string_view toString(DependencyStatus status);

// The cloud platform's start-up: checking (and fixing) what it needs on the device, and the usage
// statistics switch.
class CloudPlatform {
 public:
  virtual ~CloudPlatform() = default;

  // The answer arrives on a worker thread, never on the caller's thread: a handler may only
  // store what it is told, start a request or post to the main queue.
  virtual void checkDependencies(std::function<void(DependencyStatus)> answer) = 0;
  virtual void setAnalyticsEnabled(bool enabled) = 0;
};

}  // namespace platform
