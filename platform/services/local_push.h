#pragma once

#include "base/main_queue.h"
#include "platform/services/push_record.h"

namespace platform {

// Push registration on this device alone: each step is recorded, and the permission prompt is
// answered with the configured answer through the main queue. No notification ever arrives.
class LocalPush final : public RecordingPush {
 public:
  explicit LocalPush(base::MainQueue& mainQueue, bool permissionGranted = true)
      : mainQueue_(mainQueue), permissionGranted_(permissionGranted) {}

 private:
  void onPermissionPrompt(std::function<void(bool granted)> answer) override {
    mainQueue_.post([answer = std::move(answer), granted = permissionGranted_] {
      if (answer) answer(granted);
    });
  }

  base::MainQueue& mainQueue_;
  const bool permissionGranted_;
};

}  // namespace platform
