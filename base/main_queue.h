#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace base {

// Work handed to the main thread from anywhere (cloud completions, ad rewards,
// worker-thread answers). The runtime drains it once a frame, in posting order.
//
// A task may be due later on the queue's clock, which the runtime sets to its unscaled
// time before each drain: that is how outside services keep their latency in step with the
// game, in a window and headless alike.
class MainQueue {
 public:
  void post(std::function<void()> task) { postAt(0, std::move(task)); }
  // Runs at the first drain whose clock has reached `due`.
  void postAt(double due, std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back({due, std::move(task)});
  }

  double now() const { return now_.load(std::memory_order_relaxed); }
  void setNow(double now) { now_.store(now, std::memory_order_relaxed); }

  // Runs the due tasks posted before the call; tasks not yet due, and tasks posted while
  // draining, wait for a later drain.
  void drain() {
    std::vector<Task> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(tasks_);
    }
    const double now = this->now();
    std::vector<Task> later;
    for (auto& task : batch) {
      if (task.due <= now + kDueMargin) {
        task.run();
      } else {
        later.push_back(std::move(task));
      }
    }
    if (later.empty()) return;
    std::lock_guard lock(mutex_);
    tasks_.insert(tasks_.begin(), std::make_move_iterator(later.begin()),
                  std::make_move_iterator(later.end()));
  }

  bool empty() const {
    std::lock_guard lock(mutex_);
    return tasks_.empty();
  }

  // Work in flight on another thread that will post here when done. A headless run waits
  // for it before each frame, so its answers arrive in the same frame on every run.
  void beginOutsideWork() {
    std::lock_guard lock(mutex_);
    ++outsideWork_;
  }
  void endOutsideWork() {
    {
      std::lock_guard lock(mutex_);
      --outsideWork_;
    }
    outsideDone_.notify_all();
  }
  void waitForOutsideWork() {
    std::unique_lock lock(mutex_);
    outsideDone_.wait(lock, [this] { return outsideWork_ == 0; });
  }

 private:
  struct Task {
    double due;
    std::function<void()> run;
  };
  // Clocks are sums of frame times: a task due within this margin is due.
  static constexpr double kDueMargin = 1e-9;

  mutable std::mutex mutex_;
  std::condition_variable outsideDone_;
  std::vector<Task> tasks_;
  std::size_t outsideWork_ = 0;
  std::atomic<double> now_ = 0;
};

}  // namespace base
