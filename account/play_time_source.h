#pragma once

namespace account {

// The games whose play time goes with a submitted score.
enum class TimedGame { Skyhoop, Lanedash, Splashrun };

// Implemented by the component that times a running game (the Skyhoop ball, the Lanedash game
// manager, the Splashrun run manager), so a score submission can carry the play time without the account code
// knowing the games. No live source of a game: the submission carries 0.
class PlayTimeSource {
 public:
  virtual ~PlayTimeSource() = default;
  virtual TimedGame timedGame() const = 0;
  virtual double playTimeSeconds() const = 0;
};

}  // namespace account
