/*
 * One thread alternates between sweeping and a timed wait that the destructor cuts short.
 */
#include "server/expiry_sweeper.h"

namespace server {

ExpirySweeper::ExpirySweeper(std::function<platform::SweepResult()> sweep,
                             std::function<void(const platform::SweepResult&)> report,
                             std::chrono::milliseconds period)
    : sweep_(std::move(sweep)), report_(std::move(report)), period_(period), thread_([this] { run(); }) {}

ExpirySweeper::~ExpirySweeper() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void ExpirySweeper::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // The destructor can set stopping_ during a sweep, but its join still waits for that sweep.
    lock.unlock();
    const auto result = sweep_();
    if (report_) report_(result);
    lock.lock();
    // The predicate is tested before sleeping, so a stop set mid-sweep is not missed.
    wake_.wait_for(lock, period_, [this] { return stopping_; });
  }
}

}  // namespace server
