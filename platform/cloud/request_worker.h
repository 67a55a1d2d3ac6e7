#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/main_queue.h"

namespace platform {

// The one worker thread of a local service. Each request's work runs on it, in order of
// submission; the completion the work returns is posted to the main queue once `latency` has
// passed since the request was made, so the app meets the delays of a real network. Completions
// keep the order of their requests.
class RequestWorker {
 public:
  // Work runs on the worker; what it returns runs later on the main thread (may be empty).
  using Work = std::function<std::function<void()>()>;

  RequestWorker(engine::MainQueue& mainQueue, std::chrono::milliseconds latency);
  RequestWorker(const RequestWorker&) = delete;
  RequestWorker& operator=(const RequestWorker&) = delete;
  // Does the work still queued (so no accepted write is lost), posts its completions without
  // waiting out the latency, then joins the thread.
  ~RequestWorker();

  void submit(Work work);
  // Blocks until every request submitted before the call has had its completion posted.
  void flush();

 private:
  using Clock = std::chrono::steady_clock;
  struct Request {
    Work work;
    Clock::time_point due;
  };

  void run();

  engine::MainQueue& mainQueue_;
  const std::chrono::milliseconds latency_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Request> requests_;
  std::size_t unfinished_ = 0;  // queued or in progress
  bool stopping_ = false;
  std::thread thread_;  // last: starts after everything it uses exists
};

}  // namespace platform
