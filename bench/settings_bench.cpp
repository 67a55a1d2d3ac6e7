#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/log.h"
#include "platform/settings/sqlite_settings.h"

namespace {

// A store in a fresh temporary folder, removed afterwards.
class BenchStore {
 public:
  BenchStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "settings-bench-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    log_.setEcho(false);
    store_.emplace(folder_, log_);
  }
  ~BenchStore() {
    store_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  platform::SqliteSettings& store() { return *store_; }

 private:
  std::filesystem::path folder_;
  base::Log log_;
  std::optional<platform::SqliteSettings> store_;
};

// One durable write: on disk (WAL, full sync) before it returns.
void BM_SettingsWrite(benchmark::State& state) {
  BenchStore bench;
  int score = 0;
  for (auto _ : state) bench.store().setInt("Highscore", ++score);
}
BENCHMARK(BM_SettingsWrite)->Unit(benchmark::kMicrosecond);

// A read of one key among the few dozen a game keeps.
void BM_SettingsRead(benchmark::State& state) {
  BenchStore bench;
  for (int i = 0; i < 40; ++i) bench.store().setInt("WatchedAdCharacter" + std::to_string(i), i);
  bench.store().setInt("Lanedash_Highscore", 77);
  for (auto _ : state) benchmark::DoNotOptimize(bench.store().getInt("Lanedash_Highscore"));
}
BENCHMARK(BM_SettingsRead);

}  // namespace
