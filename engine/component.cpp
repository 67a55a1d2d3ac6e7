#include "engine/component.h"

#include "engine/runtime.h"

namespace engine {

Transform& Component::transform() const {
  return object_->transform();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  runtime().refreshLive(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_->activeInHierarchy();
}

RoutineHandle Component::startRoutine(Routine routine) {
  return runtime().startRoutine(*this, {}, std::move(routine));
}

RoutineHandle Component::startRoutine(std::string name, Routine routine) {
  return runtime().startRoutine(*this, std::move(name), std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) {
  if (handle) runtime().stopRoutines(*this, {}, handle.id, false);
}

void Component::stopRoutine(std::string_view name) {
  runtime().stopRoutines(*this, name, 0, false);
}

void Component::stopAllRoutines() {
  runtime().stopRoutines(*this, {}, 0, true);
}

void Component::invoke(std::string name, std::function<void()> call, double delay) {
  runtime().addInvoke(*this, std::move(name), std::move(call), delay, -1);
}

void Component::invokeRepeating(std::string name, std::function<void()> call, double delay, double period) {
  runtime().addInvoke(*this, std::move(name), std::move(call), delay, period);
}

void Component::cancelInvoke(std::string_view name) {
  runtime().cancelInvokes(*this, name, false);
}

void Component::cancelInvoke() {
  runtime().cancelInvokes(*this, {}, true);
}

bool Component::isInvoking(std::string_view name) const {
  return runtime().hasInvoke(*this, name);
}

}  // namespace engine
