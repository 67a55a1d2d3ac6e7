#pragma once

#include "engine/runtime.h"

namespace engine {

// The game says a game is over with this score, for the run recorder (and the replay player)
// watching the runtime. A later report of the same run (after a continue) replaces it.
inline void reportGameOver(Runtime& runtime, int score) {
  if (FrameObserver* observer = runtime.frameObserver()) observer->gameOver(score);
}

}  // namespace engine
