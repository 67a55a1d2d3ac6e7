#include "runcheck/run_viewer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/log.h"
#include "runcheck/replay_run.h"

extern char** environ;

namespace runcheck {

namespace {

// The descriptor the second window reads the run from.
constexpr int kRunDescriptor = 3;

std::string failure(const char* doing) {
  return std::string(doing) + ": " + std::strerror(errno);
}

// Writes the whole of `bytes` to `fd`.
bool writeAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

SandboxRunViewer::SandboxRunViewer(hub::Config config, bool headless, base::Log& log)
    : config_(std::move(config)), headless_(headless), log_(log) {}

SandboxRunViewer::~SandboxRunViewer() {
  // Windows still open play on; the system collects them once this process has ended.
  reapClosed();
}

std::optional<std::string> SandboxRunViewer::show(const std::string& replay) {
  reapClosed();
  if (!headless_) return openWindow(replay);
  const ReplayVerdict verdict = replayStored(replay, config_);
  if (!verdict.played) return verdict.error;
  log_.info("Kayıt oynatıldı " + verdictJson(verdict));
  return std::nullopt;
}

std::optional<std::string> SandboxRunViewer::openWindow(const std::string& replay) {
  std::error_code failed;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed) return "cannot find this program to play the run: " + failed.message();
  // The run lives in memory only; the second window reads it through an inherited descriptor.
  int run = ::memfd_create("arcadehub-run", MFD_CLOEXEC);
  if (run < 0) return failure("cannot hold the run to play");
  // Handed over by dup2, which clears close-on-exec on the copy; a copy onto itself would not.
  if (run == kRunDescriptor) {
    const int moved = ::fcntl(run, F_DUPFD_CLOEXEC, kRunDescriptor + 1);
    ::close(run);
    if (moved < 0) return failure("cannot hold the run to play");
    run = moved;
  }
  if (!writeAll(run, replay) || ::lseek(run, 0, SEEK_SET) != 0) {
    const std::string why = failure("cannot hold the run to play");
    ::close(run);
    return why;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, run, kRunDescriptor);
  // Every word is the program's own: nothing of the run or of the cloud reaches the command line.
  const std::string path = executable.string();
  const std::string runFile = "/dev/fd/" + std::to_string(kRunDescriptor);
  std::vector<std::string> words = {path, "--replay", runFile, "--app-version", config_.appVersion};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(run);
  if (spawned != 0) return std::string("cannot open a window for the run: ") + std::strerror(spawned);
  windows_.push_back(child);
  log_.info("Kayıt ayrı bir pencerede oynatılıyor");
  return std::nullopt;
}

void SandboxRunViewer::reapClosed() {
  std::erase_if(windows_, [](pid_t window) { return ::waitpid(window, nullptr, WNOHANG) != 0; });
}

}  // namespace runcheck
