/*
 * Passes a component's requests on to its runtime, handing the component itself to the scheduler
 * so that routines and named calls are started, stopped and looked up per component. The object
 * and runtime pointers start null and are used here without a test, so these calls need a
 * component that is already on an object, not a fresh clone or one still in its constructor.
 */
#include "engine/component.h"

#include "engine/runtime.h"

namespace engine {

Transform& Component::transform() const {
  return object_->transform();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is stored first, so code reached from here already sees the new value; setting the
  // same value again never gets this far.
  runtime().refreshLive(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_->activeInHierarchy();
}

RoutineHandle Component::startRoutine(Routine routine) {
  return runtime().scheduler_.start(*this, {}, std::move(routine));
}

RoutineHandle Component::startRoutine(std::string name, Routine routine) {
  return runtime().scheduler_.start(*this, std::move(name), std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) {
  runtime().scheduler_.stop(*this, handle);
}

void Component::stopRoutine(std::string_view name) {
  runtime().scheduler_.stop(*this, name);
}

void Component::stopAllRoutines() {
  runtime().scheduler_.stopAll(*this);
}

void Component::invoke(std::string name, std::function<void()> call, double delay) {
  runtime().scheduler_.callOnce(*this, std::move(name), std::move(call), delay);
}

void Component::invokeRepeating(std::string name, std::function<void()> call, double delay, double period) {
  runtime().scheduler_.callRepeating(*this, std::move(name), std::move(call), delay, period);
}

void Component::cancelInvoke(std::string_view name) {
  runtime().scheduler_.cancel(*this, name);
}

void Component::cancelInvoke() {
  runtime().scheduler_.cancelAll(*this);
}

bool Component::isInvoking(std::string_view name) const {
  return runtime().scheduler_.isCalling(*this, name);
}

}  // namespace engine
