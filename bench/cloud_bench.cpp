// The local cloud against a million documents: the ranking query, the nickname check and one
// durable score write. Each store is filled once per run, in one transaction, in a temp folder.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "base/log.h"
#include "base/main_queue.h"
#include "platform/cloud/local_auth.h"
#include "platform/cloud/local_document_store.h"
#include "platform/cloud/store_operator.h"

namespace {

using platform::Document;
using platform::Fields;

std::string playerName(std::int64_t index) {
  return "player" + std::to_string(index);
}

// A store of `count` score documents in "skyhoop" and `count` user documents in "users".
class FilledCloud {
 public:
  explicit FilledCloud(std::int64_t count) {
    std::string pattern = (std::filesystem::temp_directory_path() / "arcade_cloud_bench_XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    store = std::make_unique<platform::StoreOperator>(folder_);
    std::uint32_t seed = 12345;
    std::int64_t next = 0;
    store->setAll("skyhoop", [&]() -> std::optional<Document> {
      if (next == count) return std::nullopt;
      seed = seed * 1664525u + 1013904223u;  // a fixed spread of scores, the same every run
      const auto name = playerName(next++);
      return Document{name,
                      {{"nickname", name},
                       {"email", name + "@example.org"},
                       {"score", static_cast<std::int32_t>(seed % 1'000'000)},
                       {"gametime", 60}}};
    });
    next = 0;
    store->setAll("users", [&]() -> std::optional<Document> {
      if (next == count) return std::nullopt;
      const auto name = playerName(next++);
      return Document{name,
                      {{"email", name + "@example.org"},
                       {"nickname", name},
                       {"userid", "device-" + name},
                       {"referencecode", platform::Null{}},
                       {"regtime", platform::ServerTimestamp{}}}};
    });
  }
  ~FilledCloud() {
    store.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  const std::filesystem::path& folder() const { return folder_; }

  std::unique_ptr<platform::StoreOperator> store;

 private:
  std::filesystem::path folder_;
};

FilledCloud& cloudOf(std::int64_t count) {
  static std::map<std::int64_t, std::unique_ptr<FilledCloud>> clouds;
  auto& cloud = clouds[count];
  if (!cloud) cloud = std::make_unique<FilledCloud>(count);
  return *cloud;
}

void BM_RankingTop10(benchmark::State& state) {
  auto& cloud = cloudOf(state.range(0));
  const platform::Query top{.collection = "skyhoop", .orderByDescending = "score", .limit = 10};
  for (auto _ : state) {
    auto result = cloud.store->query(top);
    if (result.documents.size() != 10) state.SkipWithError("the ranking did not return ten documents");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_RankingTop10)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_NicknameCheck(benchmark::State& state) {
  const auto count = state.range(0);
  auto& cloud = cloudOf(count);
  std::int64_t probe = 0;
  for (auto _ : state) {
    probe = (probe + 7919) % count;
    auto result = cloud.store->query(
        {.collection = "users", .whereEqual = platform::Field{"nickname", playerName(probe)}});
    if (result.documents.size() != 1) state.SkipWithError("the nickname check did not find the player");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_NicknameCheck)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// A device signed in to the cloud as "benchplayer", with the store it makes its requests through.
struct SignedInClient {
  explicit SignedInClient(const std::filesystem::path& folder)
      : auth(
            {folder, folder / "device", std::chrono::milliseconds(0), platform::PasswordHashCost::cheapest()},
            queue, log),
        store({folder, std::chrono::milliseconds(0)}, queue, auth) {
    log.setEcho(false);
    auth.createAccount("bench@example.org", "secret1", nullptr);
    auth.flush();
    queue.drain();
    if (!auth.currentAccount()) {  // made by an earlier run in the same process
      auth.signIn("bench@example.org", "secret1", nullptr);
      auth.flush();
      queue.drain();
    }
    auth.setDisplayName("benchplayer", nullptr);
    auth.flush();
    queue.drain();
  }

  base::MainQueue queue;
  base::Log log;
  platform::LocalAuth auth;
  platform::LocalDocumentStore store;
};

// The ranking as the app reads it: through the store's session check and the rules that cut each
// document to what others may see, answered through the main queue.
void BM_ClientRankingTop10(benchmark::State& state) {
  SignedInClient client(cloudOf(state.range(0)).folder());
  const platform::Query top{.collection = "skyhoop", .orderByDescending = "score", .limit = 10};
  std::size_t received = 0;
  for (auto _ : state) {
    client.store.query(top, [&](const platform::QueryResult& result) { received = result.documents.size(); });
    client.store.flush();
    client.queue.drain();
    if (received != 10) state.SkipWithError("the ranking did not return ten documents");
  }
}
BENCHMARK(BM_ClientRankingTop10)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// The app's whole path for a new best: a signed-in client's write, its session checked and
// renewed, checked against the store's rules and the stored best, committed with a full sync to
// disk, answered through the main queue.
void BM_ScoreWrite(benchmark::State& state) {
  SignedInClient client(cloudOf(1'000'000).folder());

  // The store keeps the best across the benchmark's repeated runs, and a cloud best never goes
  // down: every write, in every run, must beat the one before (with a play time long enough for
  // the game's plausibility bound to let every count through).
  static std::int32_t score = 0;
  bool failed = false;
  for (auto _ : state) {
    const Fields fields = {{"nickname", "benchplayer"},
                           {"email", "bench@example.org"},
                           {"score", ++score},
                           {"gametime", 1'000'000}};
    client.store.set("skyhoop", "benchplayer", fields,
                     [&](const platform::WriteResult& result) { failed |= !result.ok(); });
    client.store.flush();
    client.queue.drain();
  }
  if (failed) state.SkipWithError("a score write failed");
}
BENCHMARK(BM_ScoreWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
