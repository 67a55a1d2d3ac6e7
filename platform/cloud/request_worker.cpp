/*
 * Runs submitted work one request at a time on its own thread and posts each completion to the
 * main queue. `mutex_` guards the requests, the unfinished count and the stop flag; `wake_` rouses
 * the worker and `idle_` releases flush.
 */
#include "platform/cloud/request_worker.h"

namespace platform {

RequestWorker::RequestWorker(base::MainQueue& mainQueue, std::chrono::milliseconds latency)
    : mainQueue_(mainQueue),
      latencySeconds_(std::chrono::duration<double>(latency).count()),
      thread_([this] { run(); }) {}

RequestWorker::~RequestWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void RequestWorker::submit(Work work) {
  // Counted before the worker can see it, so it cannot be done before it is counted.
  mainQueue_.beginOutsideWork();
  {
    std::lock_guard lock(mutex_);
    // The delay counts from submission, so work time is part of it: with 50 ms, a request made at
    // 10.00 is due at 10.05 even if its work took 30 ms.
    requests_.push_back({std::move(work), mainQueue_.now() + latencySeconds_});
    ++unfinished_;
  }
  wake_.notify_one();
}

void RequestWorker::flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return unfinished_ == 0; });
}

void RequestWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
    if (requests_.empty()) return;  // stopping, and nothing left to do
    Request request = std::move(requests_.front());
    requests_.pop_front();
    // Unlocked while the work runs, so submit does not wait for it.
    lock.unlock();

    auto completion = request.work();
    if (completion) mainQueue_.postAt(request.due, std::move(completion));
    mainQueue_.endOutsideWork();

    lock.lock();
    // Lowered only after the completion is posted, which is what flush promises.
    --unfinished_;
    if (unfinished_ == 0) idle_.notify_all();
  }
}

}  // namespace platform
