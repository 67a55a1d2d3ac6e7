#pragma once

#include <cmath>
#include <string>

namespace app {

// The longest stretch a script line or a headless run may ask for: one day of simulated play.
// More, or a number that is not finite, is refused with one message instead of running for ever.
inline constexpr double kMaxRunSeconds = 24.0 * 60 * 60;
// The same day in frames of the harness (60 a second).
inline constexpr long long kMaxRunFrames = static_cast<long long>(kMaxRunSeconds) * 60;

inline bool runnableSeconds(double seconds) {
  return std::isfinite(seconds) && seconds >= 0 && seconds <= kMaxRunSeconds;
}
inline bool runnableFrames(long long frames) {
  return frames >= 0 && frames <= kMaxRunFrames;
}

// What a refused value is told, after the option or command that asked for it.
inline std::string secondsRefusal(const std::string& text) {
  return "needs a number of seconds from 0 to 86400 (one day of play), not '" + text + "'";
}
inline std::string framesRefusal(const std::string& text) {
  return "needs a whole number of frames from 0 to 5184000 (one day of play), not '" + text + "'";
}

}  // namespace app
