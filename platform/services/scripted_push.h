#pragma once

#include <deque>

#include "base/main_queue.h"
#include "platform/services/push_record.h"

namespace platform {

// Push registration for tests: records every step like LocalPush, but a permission prompt waits
// until the test answers it, and the test can open a notification.
class ScriptedPush final : public RecordingPush {
 public:
  explicit ScriptedPush(base::MainQueue& mainQueue) : mainQueue_(mainQueue) {}

  // Posts the player's answer to the oldest open prompt; false when none is open.
  bool answerPermission(bool granted) {
    if (prompts_.empty()) return false;
    mainQueue_.post([answer = std::move(prompts_.front()), granted] {
      if (answer) answer(granted);
    });
    prompts_.pop_front();
    return true;
  }
  // Posts an opened notification to the handler the app set; false when it set none.
  bool openNotification(PushNotification notification) {
    if (!openedHandler()) return false;
    mainQueue_.post(
        [handler = openedHandler(), notification = std::move(notification)] { handler(notification); });
    return true;
  }

 private:
  void onPermissionPrompt(std::function<void(bool granted)> answer) override {
    prompts_.push_back(std::move(answer));
  }

  base::MainQueue& mainQueue_;
  std::deque<std::function<void(bool)>> prompts_;
};

}  // namespace platform
