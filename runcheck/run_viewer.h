#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "account/run_viewer.h"
#include "hub/config.h"

namespace base {
class Log;
}

namespace runcheck {

// Shows a fetched run as `arcadehub --replay` does, in a throwaway sandbox: in a window, a second
// window of this executable plays it (the run handed over in memory, never through a file or the
// command line), and the player's own window goes on; without a window the run plays at once,
// headless, and its verdict is logged.
class SandboxRunViewer final : public account::RunViewer {
 public:
  SandboxRunViewer(hub::Config config, bool headless, base::Log& log);
  ~SandboxRunViewer() override;
  SandboxRunViewer(const SandboxRunViewer&) = delete;
  SandboxRunViewer& operator=(const SandboxRunViewer&) = delete;

  std::optional<std::string> show(const std::string& replay) override;

 private:
  std::optional<std::string> openWindow(const std::string& replay);
  // Collects the windows that were closed, so none is left a zombie.
  void reapClosed();

  hub::Config config_;
  bool headless_;
  base::Log& log_;
  std::vector<pid_t> windows_;
};

}  // namespace runcheck
