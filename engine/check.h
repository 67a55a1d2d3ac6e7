#pragma once

#include <string_view>

#include "base/log.h"

namespace engine {

// Whether a broken precondition aborts the process (debug and sanitizer builds) or is logged
// and survived (release builds, where a player's session must go on).
#ifdef ARCADE_CHECKS_ABORT
inline constexpr bool kChecksAbort = true;
#else
inline constexpr bool kChecksAbort = false;
#endif

// Reports a broken precondition: one error line in `log` (and on stderr), then an abort when
// checks abort. `log` may be null when no runtime is at hand.
void checkFailed(base::Log* log, std::string_view message);
// For a precondition no code can survive (nothing safe to return): reports it and aborts in
// every build.
[[noreturn]] void fatalCheckFailed(base::Log* log, std::string_view message);

}  // namespace engine

// Checks a precondition of an engine call. When it does not hold: one log line, then an abort
// in debug and sanitizer builds, or a return from the calling function (with the value after
// the message, if any) in release builds.
//
//   ENGINE_CHECK(step > 0, log_, "The fixed step must be positive");
//   ENGINE_CHECK(entry, log_, "Unknown scene", nullptr);
#define ENGINE_CHECK(condition, log, message, ...) \
  do {                                             \
    if (!(condition)) [[unlikely]] {               \
      ::engine::checkFailed(&(log), (message));    \
      return __VA_ARGS__;                          \
    }                                              \
  } while (false)
