#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/cloud/expiry_sweep.h"

namespace server {

// Runs `sweep` (the deletion of expired sessions and reset codes) at once and then every `period`
// on a thread of its own, handing each result to `report`, until destroyed. Every server process
// sweeps; with a shared store the sweeps of several servers only find less to delete.
class ExpirySweeper {
 public:
  ExpirySweeper(std::function<platform::SweepResult()> sweep,
                std::function<void(const platform::SweepResult&)> report,
                std::chrono::milliseconds period = std::chrono::minutes(10));
  ~ExpirySweeper();
  ExpirySweeper(const ExpirySweeper&) = delete;
  ExpirySweeper& operator=(const ExpirySweeper&) = delete;

 private:
  void run();

  const std::function<platform::SweepResult()> sweep_;
  const std::function<void(const platform::SweepResult&)> report_;
  const std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;  // last: started once everything it uses exists
};

}  // namespace server
