#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The most a stored run may weigh when it is sent to be verified (about fifty minutes of play).
inline constexpr std::size_t kMaxReplayBytes = 1024 * 1024;

// What playing a recorded run again gave.
struct RunCheck {
  // The run played to exactly the end it claims (its game over, score, frame and end hash).
  bool verified = false;
  // The run was recorded by another app version than the one that verifies (a clear answer: the
  // device must update), as opposed to a run that does not reproduce.
  bool otherVersion = false;
  // The verifier could not play the run now: its own means failed (no throwaway folder, no hub),
  // which says nothing of the run. It is to be played again later, not refused; `reason` says why.
  bool unplayable = false;
  // Why the run is refused (or could not be played), when it is; a text for the server's log and the device.
  std::string reason;
  // The score collection of the game the run is of, and what it reached.
  std::string collection;
  std::int32_t score = 0;
  // The run's play time in whole seconds (rounded, halves to even), as a score's "gametime".
  std::int32_t playSeconds = 0;
};

// Plays a recorded run again, headless, with the same game code that recorded it. Implemented
// above the games (the competition server and the cloud take it as this interface). Safe to call
// from many threads at once; each call plays on its own.
class RunVerifier {
 public:
  virtual ~RunVerifier() = default;
  virtual std::string appVersion() const = 0;
  virtual RunCheck verify(std::string_view replay) const = 0;
};

}  // namespace platform
