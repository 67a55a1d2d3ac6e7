/*
 * Releases the held dependency checks on a temporary thread and waits for that thread to finish.
 */
#include "platform/cloud/scripted_cloud_platform.h"

#include <thread>

namespace platform {

void ScriptedCloudPlatform::answerChecks(DependencyStatus status) {
  // Emptied before any answer runs, so a check requested from inside an answer waits for the next
  // call.
  auto answers = std::move(waiting_);
  waiting_.clear();
  std::thread worker([&answers, status] {
    for (auto& answer : answers) {
      if (answer) answer(status);
    }
  });
  worker.join();
}

}  // namespace platform
