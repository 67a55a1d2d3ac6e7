#include "platform/cloud/request_worker.h"

namespace platform {

RequestWorker::RequestWorker(engine::MainQueue& mainQueue, std::chrono::milliseconds latency)
    : mainQueue_(mainQueue), latency_(latency), thread_([this] { run(); }) {}

RequestWorker::~RequestWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void RequestWorker::submit(Work work) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back({std::move(work), Clock::now() + latency_});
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
    lock.unlock();

    auto completion = request.work();
    {
      // Woken early only by shutdown, which posts at once instead of waiting.
      std::unique_lock waitLock(mutex_);
      wake_.wait_until(waitLock, request.due, [this] { return stopping_; });
    }
    if (completion) mainQueue_.post(std::move(completion));

    lock.lock();
    --unfinished_;
    if (unfinished_ == 0) idle_.notify_all();
  }
}

}  // namespace platform
