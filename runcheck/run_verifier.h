#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/replay/replay.h"
#include "platform/cloud/run_verifier.h"

namespace runcheck {

// What a run may hold to be played again: an hour of play at 120 frames a second (a fast phone
// screen), and what that unpacks to with room to spare. A stored run of a window's uneven frames
// takes about 2.5 bytes a frame packed and 4 unpacked, so platform::kMaxReplayBytes honestly
// holds about as many frames. A run over either is refused before its frames are read, which
// bounds the time and memory one verification takes (a few kilobytes can unpack to millions of
// unchanged frames or of presses).
inline constexpr std::size_t kMaxRunFrames = 60 * 60 * 120;
inline constexpr std::size_t kMaxRunPlainBytes = 4u << 20;

// The reason a run that claims no game over is refused with, before it plays.
inline constexpr const char* kNoGameOver = "the run claims no game over: only a finished game's score counts";

// Verifies a stored run by playing it again headless with this build's game code: a fresh hub in
// a throwaway folder for every call (nothing of it outlives the call), so any number of threads
// may verify at once. It ranks nothing itself; it says what the run reached.
class ReplayVerifier final : public platform::RunVerifier {
 public:
  // `appVersion`: the version of the game code linked in; a run of another one is refused.
  explicit ReplayVerifier(std::string appVersion);

  std::string appVersion() const override { return appVersion_; }
  platform::RunCheck verify(std::string_view replay) const override;

 private:
  std::string appVersion_;
};

// The app version of the game code built into this program (the hub's own default).
std::string buildAppVersion();

// The score collection a game's runs count for ("splashrun" scores go to "splashrun2"); empty for
// a name that is not a game of the competition.
std::string_view scoreCollection(std::string_view game);

// The run's play time in whole seconds, as its score's "gametime": the time of its frames (as the
// runtime plays them, at most a third of a second each) up to and with its last game over, or all
// of them without one; rounded to the nearest second, halves to even.
std::int32_t playSeconds(const engine::replay::Replay& run);

}  // namespace runcheck
