/*
 * Moves a float, Vec2 or Vec3 towards an end value over time, one step per frame. The typed
 * tweenTo overloads go through start, which wraps the caller's functions in a shared TweenState
 * and hands the drive routine to the owner. The routine reads the start value on its first run,
 * then writes an eased mix each frame until time is up or the state is killed. Handles share that
 * state, so they can query or kill the tween whatever becomes of the routine.
 */
#include "engine/tween.h"

#include <cmath>
#include <variant>

#include "engine/runtime.h"

namespace engine {

namespace detail {

// Everything a tween needs lives here, shared by its routine and its handles: the routine
// takes no references into anything that may die before it.
struct TweenState {
  using Value = std::variant<float, Vec2, Vec3>;
  std::function<Value()> get;
  std::function<void(const Value&)> set;
  Value from, to;
  double duration = 0;
  double startedAt = 0;
  Ease curve = Ease::Linear;
  std::function<void()> onComplete;
  bool running = true;
  bool killed = false;
};

}  // namespace detail

struct TweenFactory {
  static Tween make(std::shared_ptr<detail::TweenState> state) { return Tween(std::move(state)); }
};

namespace {

using detail::TweenState;

// Slack in seconds: ten additions of 0.1 in double give 0.9999999999999999, which must still end a
// 1 second tween.
constexpr double kClockRounding = 1e-9;

TweenState::Value mix(const TweenState::Value& from, const TweenState::Value& to, float share) {
  return std::visit(
      [&](const auto& a) -> TweenState::Value {
        using T = std::decay_t<decltype(a)>;
        // Both ends must hold the same type, else std::get throws; start fills them from one T.
        const T& b = std::get<T>(to);
        return a + (b - a) * share;
      },
      from);
}

// Marks the tween finished however its routine ends, its owner's death included.
struct RunningFlag {
  // A plain reference is enough: the coroutine frame holds the shared_ptr parameter, which
  // outlives this local.
  TweenState& state;
  ~RunningFlag() { state.running = false; }
};

Routine drive(std::shared_ptr<TweenState> state, Runtime& runtime) {
  RunningFlag flag{*state};
  state->from = state->get();
  state->startedAt = runtime.time();
  // A kill is noticed when the routine next resumes, before another write.
  while (!state->killed) {
    const double elapsed = runtime.time() - state->startedAt;
    // The clock sums frame times: allow for the rounding of that sum.
    if (elapsed + kClockRounding >= state->duration) {
      // Writes the end value itself, not a mix, so no rounding remains. A zero duration ends here
      // on the first pass, before the division below.
      state->set(state->to);
      // Done before the action runs, so that the action sees the tween as finished.
      state->running = false;
      if (state->onComplete) state->onComplete();
      co_return;
    }
    const auto progress = static_cast<float>(elapsed / state->duration);
    state->set(mix(state->from, state->to, ease(state->curve, progress)));
    co_await nextFrame();
  }
}

template <class T>
Tween start(Component& owner, std::function<T()> get, std::function<void(T)> set, T end, double duration,
            Ease curve, std::function<void()> onComplete) {
  auto state = std::make_shared<TweenState>();
  state->get = [get = std::move(get)]() -> TweenState::Value { return get(); };
  state->set = [set = std::move(set)](const TweenState::Value& v) { set(std::get<T>(v)); };
  state->to = end;
  // Negative and NaN durations become 0.
  state->duration = duration > 0 ? duration : 0;
  state->curve = curve;
  state->onComplete = std::move(onComplete);
  // RunningFlag exists only once drive's body has begun, so a refused start is marked finished
  // here.
  if (!owner.startRoutine(drive(state, owner.runtime()))) state->running = false;
  return TweenFactory::make(std::move(state));
}

}  // namespace

float ease(Ease curve, float t) {
  t = clamp01(t);
  switch (curve) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return (1 - std::cos(kPi * t)) / 2;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      // The halves meet at 0.5: a progress of 0.25 gives 0.125, and 0.75 gives 0.875.
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
  }
  return t;
}

bool Tween::active() const {
  return state_ && state_->running && !state_->killed;
}

// Only raises a flag that the routine polls; running may stay true until then, which is why
// active() tests both.
void Tween::kill() {
  if (state_) state_->killed = true;
}

Tween tweenTo(Component& owner, std::function<float()> get, std::function<void(float)> set, float end,
              double duration, Ease curve, std::function<void()> onComplete) {
  return start<float>(owner, std::move(get), std::move(set), end, duration, curve, std::move(onComplete));
}

Tween tweenTo(Component& owner, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end,
              double duration, Ease curve, std::function<void()> onComplete) {
  return start<Vec2>(owner, std::move(get), std::move(set), end, duration, curve, std::move(onComplete));
}

Tween tweenTo(Component& owner, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
              double duration, Ease curve, std::function<void()> onComplete) {
  return start<Vec3>(owner, std::move(get), std::move(set), end, duration, curve, std::move(onComplete));
}

}  // namespace engine
