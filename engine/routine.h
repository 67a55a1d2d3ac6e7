#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

// A waiting routine: a C++20 coroutine that a component starts and the runtime resumes.
//
//   Routine Blink() {
//     while (true) { co_await wait(0.5); toggle(); }
//   }
//   startRoutine("Blink", Blink());
//
// It runs at once up to its first wait, then the runtime resumes it after its wait is
// over (on the scaled clock, so time scale 0 freezes it). It dies with its component.
class Routine {
 public:
  enum class WaitKind { None, Seconds, NextFrame, Until };

  struct promise_type {
    WaitKind waitKind = WaitKind::None;
    double waitSeconds = 0;
    std::function<bool()> waitCondition;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  promise_type& promise() const { return handle_.promise(); }
  void resume() { handle_.resume(); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
// Records what the routine waits for; the scheduler reads it after the routine suspends.
struct WaitAwaiter {
  Routine::WaitKind kind;
  double seconds = 0;
  std::function<bool()> condition;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) {
    auto& promise = handle.promise();
    promise.waitKind = kind;
    promise.waitSeconds = seconds;
    promise.waitCondition = std::move(condition);
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of scaled game time.
inline detail::WaitAwaiter wait(double seconds) {
  return {Routine::WaitKind::Seconds, seconds, {}};
}
// Waits until the next frame's routine pass.
inline detail::WaitAwaiter nextFrame() {
  return {Routine::WaitKind::NextFrame, 0, {}};
}
// Checks the condition once a frame, in the routine pass, and goes on when it holds.
inline detail::WaitAwaiter waitUntil(std::function<bool()> condition) {
  return {Routine::WaitKind::Until, 0, std::move(condition)};
}

// Identifies one started routine, so it can be stopped by handle.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
