#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ref.h"
#include "engine/routine.h"

namespace engine {

class Component;
class Runtime;

// Clocks are sums of frame times; a due time within this margin counts as reached, so a call
// due at exactly 6.0 s is not pushed a frame late by rounding.
inline constexpr double kClockEpsilon = 1e-9;

// The waiting routines and named calls of a runtime's components, on its scaled clock. The
// runtime runs the routine pass and the call pass once a frame, after update().
class Scheduler {
 public:
  explicit Scheduler(Runtime& runtime);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // --- Routines ---------------------------------------------------------------------------
  // Runs the routine at once up to its first wait; refused (logged) on an inactive owner.
  RoutineHandle start(Component& owner, std::string name, Routine routine);
  void stop(const Component& owner, RoutineHandle handle);
  void stop(const Component& owner, std::string_view name);
  void stopAll(const Component& owner);
  // The routine pass: resumes every routine whose wait is over.
  void resumeDue();

  // --- Named calls ------------------------------------------------------------------------
  void callOnce(const Component& owner, std::string name, std::function<void()> call, double delay);
  // A period that is not positive is logged and the call made once.
  void callRepeating(const Component& owner, std::string name, std::function<void()> call, double delay,
                     double period);
  void cancel(const Component& owner, std::string_view name);
  void cancelAll(const Component& owner);
  bool isCalling(const Component& owner, std::string_view name) const;
  // The call pass: each due call once, repeated ones moved on by their period.
  void runDueCalls();

  // Stops the owner's routines and cancels its calls (it is being destroyed).
  void forget(const Component& owner) {
    stopAll(owner);
    cancelAll(owner);
  }
  void clear();

 private:
  struct RoutineEntry;
  struct CallEntry;

  template <class Matches>
  void stopWhere(const Component& owner, const Matches& matches);
  void scheduleAfterSuspend(RoutineEntry& entry);
  void addCall(const Component& owner, std::string name, std::function<void()> call, double delay,
               std::optional<double> period);

  Runtime& runtime_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::uint64_t nextRoutineId_ = 1;
  std::vector<std::unique_ptr<CallEntry>> calls_;
};

}  // namespace engine
