/*
 * Keeps routines and named calls in two lists and advances each in its own pass, resumeDue and
 * runDueCalls, against the runtime's time and frame count. Entries name their owner by id.
 * Stopping or cancelling only marks an entry, and the pass erases marked entries after its loop,
 * so callbacks may start, stop or cancel work while a pass is walking the list. A routine first
 * runs inside start; after each suspension its next resume is worked out from the wait it left in
 * its promise.
 */
#include "engine/scheduler.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/runtime.h"

namespace engine {

struct Scheduler::RoutineEntry {
  std::uint64_t id;
  Id ownerId;
  std::string name;
  Routine routine;
  // Set and read only for waits in seconds; the other waits go by resumeFrame.
  double resumeAt = 0;
  std::uint64_t resumeFrame = 0;
  // True while the routine's own code is on the stack, when its frame must not be freed.
  bool running = false;
  bool stopped = false;
};

struct Scheduler::CallEntry {
  Id ownerId;
  std::string name;
  std::function<void()> call;
  double due;
  std::optional<double> period;  // empty for a single call
  bool cancelled = false;
};

Scheduler::Scheduler(Runtime& runtime) : runtime_(runtime) {}

Scheduler::~Scheduler() {
  clear();
}

void Scheduler::clear() {
  routines_.clear();
  calls_.clear();
}

// --- Routines --------------------------------------------------------------------------

RoutineHandle Scheduler::start(Component& owner, std::string name, Routine routine) {
  // An empty routine is refused without a log entry and gives an empty handle.
  if (!routine.valid()) return {};
  if (!owner.object().activeInHierarchy() || owner.markedForDestruction()) {
    runtime_.log().warning("Routine '" + name + "' not started: object '" + owner.object().name() +
                           "' is inactive");
    return {};
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = nextRoutineId_++;
  entry->ownerId = owner.id();
  entry->name = std::move(name);
  entry->routine = std::move(routine);
  // Refers to the heap entry, not the vector slot, so it stays valid if the routine starts others
  // and routines_ reallocates.
  RoutineEntry& started = *entry;
  routines_.push_back(std::move(entry));
  started.running = true;
  started.routine.resume();
  started.running = false;
  // The routine may have stopped itself or finished in its first run; the next pass then removes
  // the entry.
  if (!started.stopped && !started.routine.done()) scheduleAfterSuspend(started);
  return {started.id};
}

// The earliest resume is the next frame, even for a wait of zero seconds. A 0.5 s wait made at
// time 2.0 in frame 120 gives resumeAt 2.5 and resumeFrame 121.
void Scheduler::scheduleAfterSuspend(RoutineEntry& entry) {
  auto& promise = entry.routine.promise();
  if (promise.waitKind == Routine::WaitKind::Seconds) entry.resumeAt = runtime_.time() + promise.waitSeconds;
  entry.resumeFrame = runtime_.frameCount() + 1;
}

template <class Matches>
void Scheduler::stopWhere(const Component& owner, const Matches& matches) {
  for (auto& entry : routines_) {
    if (entry->stopped || entry->ownerId != owner.id() || !matches(*entry)) continue;
    entry->stopped = true;
    // A routine cannot be freed while it runs; the routine pass frees it when it suspends.
    if (!entry->running) entry->routine = Routine();
  }
}

void Scheduler::stop(const Component& owner, RoutineHandle handle) {
  if (handle) stopWhere(owner, [&](const RoutineEntry& e) { return e.id == handle.id; });
}

void Scheduler::stop(const Component& owner, std::string_view name) {
  stopWhere(owner, [&](const RoutineEntry& e) { return e.name == name; });
}

void Scheduler::stopAll(const Component& owner) {
  stopWhere(owner, [](const RoutineEntry&) { return true; });
}

void Scheduler::resumeDue() {
  const double now = runtime_.time();
  const std::uint64_t frame = runtime_.frameCount();
  // Routines started during the pass wait for the next one.
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Taken afresh by index each round, because a resumed routine may start others and make
    // routines_ reallocate.
    RoutineEntry* entry = routines_[i].get();
    if (entry->stopped || entry->routine.done()) continue;
    auto& promise = entry->routine.promise();
    bool due = false;
    switch (promise.waitKind) {
      case Routine::WaitKind::Seconds:
        due = now + kClockEpsilon >= entry->resumeAt && frame >= entry->resumeFrame;
        break;
      case Routine::WaitKind::NextFrame:
        due = frame >= entry->resumeFrame;
        break;
      case Routine::WaitKind::Until:
        // The condition is tested once per pass, from the next frame on; an empty condition counts
        // as met.
        due = frame >= entry->resumeFrame && (!promise.waitCondition || promise.waitCondition());
        break;
      case Routine::WaitKind::None:
        due = true;
        break;
    }
    if (!due) continue;
    entry->running = true;
    entry->routine.resume();
    entry->running = false;
    if (entry->stopped) {
      entry->routine = Routine();
    } else if (!entry->routine.done()) {
      scheduleAfterSuspend(*entry);
    }
  }
  // Tests stopped before done(), since a stopped entry may hold an empty Routine.
  std::erase_if(routines_, [](const auto& e) { return !e->running && (e->stopped || e->routine.done()); });
}

// --- Named calls -----------------------------------------------------------------------

void Scheduler::addCall(const Component& owner, std::string name, std::function<void()> call, double delay,
                        std::optional<double> period) {
  auto entry = std::make_unique<CallEntry>();
  entry->ownerId = owner.id();
  entry->name = std::move(name);
  entry->call = std::move(call);
  // A negative delay counts as zero; the call still waits for a call pass and is never made from
  // here.
  entry->due = runtime_.time() + std::max(0.0, delay);
  entry->period = period;
  calls_.push_back(std::move(entry));
}

void Scheduler::callOnce(const Component& owner, std::string name, std::function<void()> call, double delay) {
  addCall(owner, std::move(name), std::move(call), delay, std::nullopt);
}

void Scheduler::callRepeating(const Component& owner, std::string name, std::function<void()> call,
                              double delay, double period) {
  // Written as a negation so that NaN is refused along with zero and negative periods.
  if (!(period > 0)) {
    runtime_.log().warning("Repeated call '" + name + "' needs a positive period; called once");
    callOnce(owner, std::move(name), std::move(call), delay);
    return;
  }
  addCall(owner, std::move(name), std::move(call), delay, period);
}

void Scheduler::cancel(const Component& owner, std::string_view name) {
  for (auto& entry : calls_) {
    // Marks every call of that name, as one owner may have several.
    if (entry->ownerId == owner.id() && entry->name == name) entry->cancelled = true;
  }
}

void Scheduler::cancelAll(const Component& owner) {
  for (auto& entry : calls_) {
    if (entry->ownerId == owner.id()) entry->cancelled = true;
  }
}

// A single call reads as not calling while it runs, because it is marked before it is made; a
// repeating one still reads as calling.
bool Scheduler::isCalling(const Component& owner, std::string_view name) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const auto& e) {
    return !e->cancelled && e->ownerId == owner.id() && e->name == name;
  });
}

void Scheduler::runDueCalls() {
  const double now = runtime_.time();
  // Calls added during the pass wait for the next one.
  const std::size_t count = calls_.size();
  for (std::size_t i = 0; i < count; ++i) {
    CallEntry* entry = calls_[i].get();
    if (entry->cancelled || now + kClockEpsilon < entry->due) continue;
    // The owner no longer exists, so the call is dropped unmade.
    if (!runtime_.componentAt(entry->ownerId)) {
      entry->cancelled = true;
      continue;
    }
    // At most one call per pass. With due 6.0 and period 0.5, a pass at 7.2 calls once and moves
    // due to 6.5; the missed calls follow one per pass.
    if (entry->period) {
      // The next due time follows the previous one, not the call: no drift.
      entry->due += *entry->period;
    } else {
      // Marked before the call is made, so the call may schedule itself again under the same name
      // as a new entry.
      entry->cancelled = true;
    }
    auto call = entry->call;  // the call may cancel (and so reset) its own entry
    call();
  }
  std::erase_if(calls_, [](const auto& e) { return e->cancelled; });
}

}  // namespace engine
