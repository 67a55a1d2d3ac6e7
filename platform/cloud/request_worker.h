#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "base/main_queue.h"

namespace platform {

// The one worker thread of a local service. Each request's work runs on it, in order of
// submission; the completion the work returns is posted to the main queue, due `latency` after
// the request on the queue's clock (the runtime's unscaled time), so the app meets the delays
// of a real network. Completions keep the order of their requests. Submit on the main thread.
class RequestWorker {
 public:
  // Work runs on the worker; what it returns runs later on the main thread (may be empty).
  using Work = std::function<std::function<void()>()>;

  RequestWorker(base::MainQueue& mainQueue, std::chrono::milliseconds latency);
  RequestWorker(const RequestWorker&) = delete;
  RequestWorker& operator=(const RequestWorker&) = delete;
  // Does the work still queued (so no accepted write is lost), posts its completions, then
  // joins the thread.
  ~RequestWorker();

  void submit(Work work);
  // Blocks until every request submitted before the call has had its completion posted.
  void flush();

 private:
  struct Request {
    Work work;
    double due;  // on the main queue's clock
  };

  void run();

  base::MainQueue& mainQueue_;
  const double latencySeconds_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Request> requests_;
  std::size_t unfinished_ = 0;  // queued or in progress
  bool stopping_ = false;
  std::thread thread_;  // last: starts after everything it uses exists
};

}  // namespace platform
