#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/cloud/run_verifier.h"

namespace testing_support {

// A stand-in for the verifier above the games, for tests of the server: a "run" here is a line of
// text, "GAME SCORE SECONDS VERDICT", where VERDICT is "ok" (it plays to the end it claims),
// "bad" (it does not reproduce) or "version" (another app version recorded it). GAME is the
// score collection the run says it is of. A run with "hold" after its verdict is judged only once
// release() is called, so that a test can send a newer run while an older one is being played.
// While broken (breakDown), it cannot play any run, as when its throwaway folder cannot be made.
class FakeRunVerifier final : public platform::RunVerifier {
 public:
  static constexpr const char* kVersion = "test-1";

  std::string appVersion() const override { return kVersion; }

  platform::RunCheck verify(std::string_view replay) const override {
    std::istringstream words{std::string(replay)};
    std::string game, verdict, hold;
    std::int32_t score = 0, seconds = 0;
    platform::RunCheck check;
    if (broken_) {
      check.unplayable = true;
      check.reason = "the run could not be played now: no throwaway folder";
      return check;
    }
    if (!(words >> game >> score >> seconds >> verdict)) {
      check.reason = "the run cannot be read";
      return check;
    }
    if (words >> hold && hold == "hold") waitForRelease();
    check.collection = game;
    check.score = score;
    check.playSeconds = seconds;
    if (verdict == "ok") {
      check.verified = true;
    } else if (verdict == "version") {
      check.otherVersion = true;
      check.reason = std::string("recorded by version test-0, this server verifies ") + kVersion;
    } else {
      check.reason = "the run ends at another score than it claims";
    }
    return check;
  }

  void breakDown(bool broken) { broken_ = broken; }

  // Lets every held run (and any held later) be judged.
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // Waits until a held run is being played.
  void waitForHeld() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_ > 0; });
  }

 private:
  void waitForRelease() const {
    std::unique_lock lock(mutex_);
    ++held_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable int held_ = 0;
  bool released_ = false;
  std::atomic<bool> broken_ = false;
};

// The text of a fake run (see FakeRunVerifier).
inline std::string fakeRun(std::string_view game, std::int32_t score, std::int32_t seconds = 600,
                           std::string_view verdict = "ok") {
  return std::string(game) + " " + std::to_string(score) + " " + std::to_string(seconds) + " " +
         std::string(verdict);
}

}  // namespace testing_support
