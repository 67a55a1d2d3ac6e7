#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "server/simulated_device.h"
#include "tests/server/store_kinds.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace server {
namespace {

using namespace std::chrono_literals;

// `hubcloud serve` as a child process of the test, on a given port (0: any free one).
class ServerProcess {
 public:
  ServerProcess(const std::string& store, const std::filesystem::path& folder, unsigned short port) {
    const auto portFile = folder / "port";
    std::filesystem::remove(portFile);
    const std::string portText = std::to_string(port);
    std::vector<std::string> words = {HUBCLOUD_PATH, "serve",           "--store",
                                      store,         "--port",          portText,
                                      "--port-file", portFile.string(), "--sign-ins-per-address",
                                      "100000"};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (folder / "server.log").c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    EXPECT_EQ(posix_spawn(&pid_, HUBCLOUD_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 200 && port_ == 0; ++i) {
      std::this_thread::sleep_for(25ms);
      std::ifstream in(portFile);
      in >> port_;
    }
    EXPECT_NE(port_, 0) << "the server did not start";
  }
  ~ServerProcess() { kill(SIGKILL); }

  // The process's wait status once the signal has ended it.
  int kill(int signal) {
    if (pid_ <= 0) return 0;
    ::kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return status;
  }
  unsigned short port() const { return port_; }

 private:
  pid_t pid_ = 0;
  unsigned short port_ = 0;
};

class KillTest : public ::testing::TestWithParam<const char*> {};

// SIGTERM stops the server in order (every thread it starts, its store's and its sweeper's
// included, leaves the signal to the one thread that waits for it) and it exits with 0.
TEST_P(KillTest, SigtermStopsTheServerCleanly) {
  testing_support::TempFolder folder;
  std::string skip;
  if (!testing::makeStore(GetParam(), folder.path(), skip)) GTEST_SKIP() << skip;
  ServerProcess server(testing::storeAddress(GetParam(), folder.path()), folder.path(), 0);
  const int status = server.kill(SIGTERM);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream log(folder.path() / "server.log");
  const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("hubcloud: stopped"), std::string::npos) << text;
}

// Writers keep sending rising bests while the server is killed without warning; once it is back,
// every best it acknowledged is stored.
TEST_P(KillTest, EveryAcknowledgedWriteSurvivesSigkill) {
  testing_support::TempFolder folder;
  std::string skip;
  if (!testing::makeStore(GetParam(), folder.path(), skip)) GTEST_SKIP() << skip;
  const auto store = testing::storeAddress(GetParam(), folder.path());

  auto server = std::make_unique<ServerProcess>(store, folder.path(), 0);
  const auto port = server->port();
  std::string why;
  const auto url = *platform::parseCloudUrl("http://127.0.0.1:" + std::to_string(port), why);
  constexpr int kWriters = 4;
  std::vector<std::unique_ptr<SimulatedDevice>> devices;
  for (int i = 0; i < kWriters; ++i) {
    devices.push_back(std::make_unique<SimulatedDevice>(url, 2000ms));
    ASSERT_TRUE(devices.back()->signUp("Kill" + std::to_string(i) + "player", "secret1").ok);
  }

  std::vector<std::int32_t> acknowledged(kWriters, -1);
  std::atomic<bool> killed{false};
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    writers.emplace_back([&, i] {
      for (std::int32_t score = 1;; ++score) {
        if (devices[i]->writeBest("lanedash", score).ok) {
          acknowledged[i] = score;
        } else if (killed) {
          return;
        }
      }
    });
  }
  std::this_thread::sleep_for(400ms);
  server->kill(SIGKILL);
  killed = true;
  for (auto& writer : writers) writer.join();

  server = std::make_unique<ServerProcess>(store, folder.path(), port);
  for (int i = 0; i < kWriters; ++i) {
    ASSERT_GT(acknowledged[i], 0) << "writer " << i << " had nothing acknowledged before the kill";
    std::string problem;
    const auto stored = devices[i]->storedBest("lanedash", problem);
    ASSERT_TRUE(stored) << problem;
    EXPECT_GE(*stored, acknowledged[i]) << devices[i]->nickname();
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, KillTest, ::testing::ValuesIn(testing::kStoreKinds));

}  // namespace
}  // namespace server
