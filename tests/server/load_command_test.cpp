#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "tests/server/served_cloud.h"
#include "tests/server/store_kinds.h"

extern char** environ;

namespace server {
namespace {

std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// `hubcloud load` against a server for two seconds: a progress line for the first second while it
// runs, and in its report a line for each second with the writes, reads and p99 of that second.
TEST(LoadCommandTest, ReportsEachSecondAndShowsProgressWhileItRuns) {
  testing_support::TempFolder folder;
  std::string skip;
  testing::ServedCloud cloud(testing::makeStore("sqlite", folder.path(), skip));
  const auto out = folder.path() / "out", err = folder.path() / "err";
  std::vector<std::string> words = {HUBCLOUD_PATH, "load", "--url",     cloud.url(),
                                    "--clients",   "2",    "--seconds", "2"};
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, HUBCLOUD_PATH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  const auto report = contentsOf(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report << contentsOf(err);

  const auto progress = contentsOf(err);
  EXPECT_NE(progress.find("hubcloud: load 1 of 2 s: "), std::string::npos) << progress;
  // After the header "second writes reads p99 ms": "1 WRITES READS P99", then the second second.
  std::istringstream lines(report.substr(std::min(report.find("\nsecond "), report.size())));
  std::string header;
  std::getline(lines, header);
  std::getline(lines, header);
  std::size_t seconds = 0;
  for (unsigned index, writes, reads; lines >> index >> writes >> reads;) {
    double p99 = 0;
    lines >> p99;
    EXPECT_EQ(index, ++seconds);
    EXPECT_GT(writes, 0u) << "second " << index;
    EXPECT_GT(reads, 0u) << "second " << index;
    EXPECT_GT(p99, 0) << "second " << index;
  }
  EXPECT_EQ(seconds, 2u) << report;
  EXPECT_NE(report.find("acknowledged writes missing: 0"), std::string::npos) << report;
}

}  // namespace
}  // namespace server
