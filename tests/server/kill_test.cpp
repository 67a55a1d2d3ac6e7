#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

#include "server/simulated_device.h"
#include "tests/server/store_kinds.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace server {
namespace {

using namespace std::chrono_literals;

// `hubcloud serve` as a child process of the test, on a given port (0: any free one), optionally
// started with SIGINT ignored, as a shell starts a command in the background.
class ServerProcess {
 public:
  ServerProcess(const std::string& store, const std::filesystem::path& folder, unsigned short port,
                bool sigintIgnored = false) {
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
    // An ignored signal stays ignored in the child.
    const auto previous = std::signal(SIGINT, sigintIgnored ? SIG_IGN : SIG_DFL);
    EXPECT_EQ(posix_spawn(&pid_, HUBCLOUD_PATH, &actions, nullptr, argv.data(), environ), 0);
    std::signal(SIGINT, previous);
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 200 && port_ == 0; ++i) {
      std::this_thread::sleep_for(25ms);
      std::ifstream in(portFile);
      in >> port_;
    }
    EXPECT_NE(port_, 0) << "the server did not start";
  }
  ~ServerProcess() { kill(SIGKILL); }

  // Sends the signal and waits for the process to end: its wait status. A process still running
  // after ten seconds is killed (and its status says so).
  int kill(int signal) {
    if (pid_ <= 0) return 0;
    ::kill(pid_, signal);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 1000 && (ended = waitpid(pid_, &status, WNOHANG)) == 0; ++i)
      std::this_thread::sleep_for(10ms);
    if (ended == 0) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = 0;
    return status;
  }
  unsigned short port() const { return port_; }

 private:
  pid_t pid_ = 0;
  unsigned short port_ = 0;
};

class KillTest : public ::testing::TestWithParam<const char*> {};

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
    const auto stored = devices[i]->claimedBest("lanedash", problem);
    ASSERT_TRUE(stored) << problem;
    EXPECT_GE(*stored, acknowledged[i]) << devices[i]->nickname();
  }
}

// SIGTERM and SIGINT stop the server: it says so and exits 0, on every store, SIGINT also when the
// server was started with it ignored.
TEST_P(KillTest, StopSignalsStopTheServerCleanly) {
  testing_support::TempFolder folder;
  std::string skip;
  if (!testing::makeStore(GetParam(), folder.path(), skip)) GTEST_SKIP() << skip;
  const auto store = testing::storeAddress(GetParam(), folder.path());
  const struct {
    int signal;
    bool sigintIgnored;
  } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGINT, true}};
  for (const auto& [signal, sigintIgnored] : cases) {
    SCOPED_TRACE(::testing::Message() << strsignal(signal) << (sigintIgnored ? ", SIGINT ignored" : ""));
    std::filesystem::remove(folder.path() / "server.log");
    ServerProcess server(store, folder.path(), 0, sigintIgnored);
    std::string why;
    SimulatedDevice device(*platform::parseCloudUrl("http://127.0.0.1:" + std::to_string(server.port()), why),
                           2000ms);
    ASSERT_TRUE(
        device.signUp("Stop" + std::to_string(signal) + (sigintIgnored ? "ign" : "dfl"), "secret1").ok);
    const int status = server.kill(signal);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    std::ifstream log(folder.path() / "server.log");
    const std::string printed((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(printed.find("hubcloud: stopped"), std::string::npos) << printed;
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, KillTest, ::testing::ValuesIn(testing::kStoreKinds));

}  // namespace
}  // namespace server
