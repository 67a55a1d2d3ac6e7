#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace server::testing {

// Everything written to stderr while it lives (the server's log), kept in a pipe.
class CapturedLog {
 public:
  CapturedLog() {
    EXPECT_EQ(pipe2(pipe_, O_NONBLOCK | O_CLOEXEC), 0);
    saved_ = dup(STDERR_FILENO);
    dup2(pipe_[1], STDERR_FILENO);
  }
  ~CapturedLog() { restore(); }
  // Gives stderr back and returns what was written to it.
  std::string text() {
    restore();
    std::string text;
    char chunk[4096];
    for (ssize_t got; (got = read(pipe_[0], chunk, sizeof chunk)) > 0;) text.append(chunk, got);
    return text;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(pipe_[1]);
    saved_ = -1;
  }
  int pipe_[2] = {-1, -1};
  int saved_ = -1;
};

}  // namespace server::testing
