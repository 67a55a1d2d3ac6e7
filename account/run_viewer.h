#pragma once

#include <optional>
#include <string>

namespace account {

// Plays a ranked player's run for the player to watch, apart from the player's own settings,
// bests and cloud (the run plays in a throwaway sandbox). Provided on the runtime by the app.
class RunViewer {
 public:
  virtual ~RunViewer() = default;
  // Starts showing the run (engine/replay's stored form); the error says why it cannot be shown.
  virtual std::optional<std::string> show(const std::string& replay) = 0;
};

}  // namespace account
