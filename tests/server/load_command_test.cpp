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

// Runs `hubcloud load` with these arguments; its exit status, and its report and progress in the
// folder's "out" and "err".
int runLoad(const std::filesystem::path& folder, std::vector<std::string> words) {
  words.insert(words.begin(), {HUBCLOUD_PATH, "load"});
  const auto out = folder / "out", err = folder / "err";
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, HUBCLOUD_PATH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  return status;
}

// `hubcloud load` against a server for two seconds: a progress line for the first second while it
// runs, and in its report a line for each second with the writes, reads and p99 of that second.
TEST(LoadCommandTest, ReportsEachSecondAndShowsProgressWhileItRuns) {
  testing_support::TempFolder folder;
  std::string skip;
  testing::ServedCloud cloud(testing::makeStore("sqlite", folder.path(), skip));
  const auto status = runLoad(folder.path(), {"--url", cloud.url(), "--clients", "2", "--seconds", "2"});
  const auto report = contentsOf(folder.path() / "out");
  const auto err = folder.path() / "err";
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
  EXPECT_EQ(report.find("runs sent"), std::string::npos) << report;
}

// Each writing device sends the runs it is given, and the report counts their verdicts.
TEST(LoadCommandTest, SendsTheRunsItIsGivenAndCountsTheirVerdicts) {
  testing_support::TempFolder folder;
  std::string skip;
  testing::ServedCloud cloud(testing::makeStore("sqlite", folder.path(), skip));
  for (const auto& [name, verdict] : {std::pair{"fair.run", "ok"}, std::pair{"changed.run", "bad"}}) {
    std::ofstream(folder.path() / name) << testing_support::fakeRun("lanedash", 40, 600, verdict);
  }
  const auto fair = "lanedash=" + (folder.path() / "fair.run").string();
  const auto changed = "lanedash=" + (folder.path() / "changed.run").string();
  const auto status = runLoad(folder.path(), {"--url", cloud.url(), "--clients", "2", "--seconds", "1",
                                              "--run", fair, "--run", changed});
  const auto report = contentsOf(folder.path() / "out");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report << contentsOf(folder.path() / "err");
  EXPECT_NE(report.find("runs sent: 2 verified, 2 refused, 0 pending"), std::string::npos) << report;
  EXPECT_NE(report.find("acknowledged writes missing: 0"), std::string::npos) << report;

  const struct {
    std::string run;
    const char* problem;
  } refused[] = {{"lanedash", "a run is named GAME=FILE"},
                 {"users=" + (folder.path() / "fair.run").string(), "users is not a game"},
                 {"lanedash=" + (folder.path() / "missing.run").string(), "cannot read"}};
  for (const auto& [run, problem] : refused) {
    const auto refusedStatus = runLoad(folder.path(), {"--url", cloud.url(), "--run", run});
    EXPECT_TRUE(WIFEXITED(refusedStatus) && WEXITSTATUS(refusedStatus) == 2) << run;
    EXPECT_NE(contentsOf(folder.path() / "err").find(problem), std::string::npos)
        << contentsOf(folder.path() / "err");
  }
}

}  // namespace
}  // namespace server
