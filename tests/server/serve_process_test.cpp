// `hubcloud serve` as the operator runs it: its log from start to a stop by SIGTERM.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "tests/server/http_get.h"
#include "tests/server/store_kinds.h"
#include "tests/support/temp_folder.h"

// POSIX leaves this declaration to the program; it hands the test's environment on to the child.
extern char** environ;

namespace server {
namespace {

using namespace std::chrono_literals;

class ServeProcessTest : public ::testing::TestWithParam<const char*> {};

// A file that cannot be opened gives an empty string, so the searches for expected lines then
// fail.
std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stores start threads of their own; a stop signal must still reach the server's own waiter,
// so that it stops in order, logs it and exits 0, rather than the signal ending the process.
TEST_P(ServeProcessTest, SigtermStopsTheServerInOrderAndTheLogSaysSo) {
  testing_support::TempFolder folder;
  std::string skip;
  // This store is dropped at once: it only shows whether the kind can be used here. The child
  // opens its own by address.
  if (!testing::makeStore(GetParam(), folder.path(), skip)) GTEST_SKIP() << skip;
  const auto tokenFile = folder.path() / "metrics-token";
  // The temporary stream closes at the end of the statement, so the token is on disk before the
  // child starts.
  std::ofstream(tokenFile) << "token-of-the-operator\n";
  const auto portFile = folder.path() / "port";
  const auto logFile = folder.path() / "server.log";
  std::vector<std::string> words = {HUBCLOUD_PATH,
                                    "serve",
                                    "--store",
                                    testing::storeAddress(GetParam(), folder.path()),
                                    "--port",
                                    "0",
                                    "--port-file",
                                    portFile.string(),
                                    "--metrics-token-file",
                                    tokenFile.string()};
  // The pointers lead into `words`, which must stay unchanged until the spawn; the list has to end
  // with a null.
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, hence the comparison with 0.
  ASSERT_EQ(posix_spawn(&pid, HUBCLOUD_PATH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  unsigned short port = 0;
  // Waits at most 200 times 25 ms, five seconds. Until the port file can be read, `port` stays 0.
  for (int i = 0; i < 200 && port == 0; ++i) {
    std::this_thread::sleep_for(25ms);
    std::ifstream(portFile) >> port;
  }
  // Not an ASSERT: returning here would leave the child running and never waited for.
  EXPECT_NE(port, 0) << "the server did not start";
  if (port != 0) {
    EXPECT_EQ(testing::httpGet(port, "/healthz").status, 200u);
    EXPECT_EQ(testing::httpGet(port, "/metrics", "token-of-the-operator").status, 200u);
  }
  kill(pid, SIGTERM);
  int status = 0;
  // The log is read only after this, when the child has ended and can write no more.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  const auto log = contentsOf(logFile);
  EXPECT_NE(log.find(" info started: store "), std::string::npos) << log;
  EXPECT_NE(log.find("metrics on (bearer token)"), std::string::npos) << log;
  EXPECT_NE(log.find(" info stopped\n"), std::string::npos) << log;
  // The token was used in a request above, so both reading the file and checking the request had a
  // chance to log it.
  EXPECT_EQ(log.find("token-of-the-operator"), std::string::npos) << "the token is in the log:\n" << log;
  EXPECT_EQ(log.find("postgresql://"), std::string::npos) << "the store's address is in the log:\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Stores, ServeProcessTest, ::testing::ValuesIn(testing::kStoreKinds));

}  // namespace
}  // namespace server
