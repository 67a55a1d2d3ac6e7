#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "server/competition_service.h"

namespace server {

// Closes the competition period once its end has passed, from a thread of its own that looks every
// `every`. Every server runs one; the store closes a period once, whichever server comes first
// (see PeriodClosing), and the others hear of the emptied rankings as of any change.
class PeriodKeeper {
 public:
  PeriodKeeper(CompetitionService& service, std::chrono::milliseconds every);
  ~PeriodKeeper();
  PeriodKeeper(const PeriodKeeper&) = delete;
  PeriodKeeper& operator=(const PeriodKeeper&) = delete;

  // Closes the period now if its end has passed, as the thread does; the number closed, if any.
  std::optional<int> check();

 private:
  CompetitionService& service_;
  const std::chrono::milliseconds every_;
  std::mutex checkMutex_;                 // one check at a time
  std::optional<std::string> lastError_;  // logged once, until the store answers again
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;  // last: started once everything it uses exists
};

}  // namespace server
