// The competition server against a million score documents in PostgreSQL: a ranking read through
// the server (keep-alive, answered from memory) beside the same indexed query sent straight to
// PostgreSQL and a Redis sorted set's ZREVRANGE 0 9 over a million members; the place of a score
// beside Redis's ZREVRANK; a new leader written through one server until a second one shows it;
// a durable score write through the server, and 64 of them at once to the store. Needs a database: run under
// scripts/with-postgres (ARCADEHUB_TEST_POSTGRES); without one the benchmarks say so and skip. The Redis peer
// needs ARCADEHUB_TEST_REDIS (HOST:PORT of a Redis server to fill; scripts/peer-comparison starts one), and
// skips without it.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <pqxx/pqxx>
#include <stdexcept>
#include <thread>

#include "platform/cloud/password_hash.h"
#include "platform/remote/asio.h"
#include "platform/remote/http_client.h"
#include "platform/remote/wire.h"
#include "server/http_server.h"
#include "server/postgres_store.h"
#include "server/simulated_device.h"
#include "tests/support/fake_run_verifier.h"

namespace {

constexpr std::int64_t kDocuments = 1'000'000;
constexpr const char* kSchema = "server_bench";

std::string benchAddress() {
  const char* base = std::getenv("ARCADEHUB_TEST_POSTGRES");
  if (base == nullptr || *base == '\0') return {};
  return std::string(base) + "?options=-csearch_path%3D" + kSchema;
}

// One server on a PostgreSQL schema holding a million Lanedash scores, made once per run.
class FilledServer {
 public:
  FilledServer() {
    platform::initialisePasswordHashing();
    const char* base = std::getenv("ARCADEHUB_TEST_POSTGRES");
    {
      pqxx::connection admin(base);
      pqxx::nontransaction(admin).exec(std::string("DROP SCHEMA IF EXISTS ") + kSchema +
                                       " CASCADE; CREATE SCHEMA " + kSchema);
    }
    store = std::make_unique<server::PostgresStore>(benchAddress());
    {
      pqxx::connection filler(benchAddress());
      pqxx::work fill(filler);
      const auto count = std::to_string(kDocuments);
      // A fixed spread of scores, the same every run.
      fill.exec(
          "INSERT INTO documents SELECT 'lanedash', 'p' || g, '[{\"name\":\"nickname\",\"string\":\"p' || g "
          "|| "
          "'\"},{\"name\":\"score\",\"integer\":' || (g::bigint * 7919 % 1000003) || '}]' FROM "
          "generate_series(1, " +
          count + ") AS g");
      fill.exec(
          "INSERT INTO field_index (collection, id, field, kind, num) SELECT 'lanedash', 'p' || g, 'score', "
          "1, "
          "g::bigint * 7919 % 1000003 FROM generate_series(1, " +
          count + ") AS g");
      fill.commit();
      pqxx::nontransaction(filler).exec("VACUUM ANALYZE");
    }
    server::ServiceOptions serviceOptions;
    serviceOptions.hashCost = platform::PasswordHashCost::cheapest();
    // Scores are ranked by verified runs: the stand-in verifier's text runs.
    serviceOptions.runVerifier = std::make_shared<testing_support::FakeRunVerifier>();
    service = std::make_unique<server::CompetitionService>(*store, serviceOptions);
    server::ServerOptions options;
    options.port = 0;
    options.ioThreads = 1;
    http = std::make_unique<server::HttpServer>(*service, options);
    if (auto problem = http->listen()) std::abort();
    thread = std::thread([this] { http->run(); });
    std::string why;
    url = *platform::parseCloudUrl("http://127.0.0.1:" + std::to_string(http->port()), why);
  }
  ~FilledServer() {
    http->stop();
    thread.join();
  }

  std::unique_ptr<server::PostgresStore> store;
  std::unique_ptr<server::CompetitionService> service;
  std::unique_ptr<server::HttpServer> http;
  std::thread thread;
  platform::CloudUrl url;
};

FilledServer* filled(benchmark::State& state) {
  if (benchAddress().empty()) {
    state.SkipWithError("no database: run under scripts/with-postgres");
    return nullptr;
  }
  static FilledServer server;
  return &server;
}

void BM_TopTenThroughServer(benchmark::State& state) {
  auto* server = filled(state);
  if (!server) return;
  platform::HttpClient client(server->url, std::chrono::seconds(5));
  const auto body = platform::wire::toJson(
                        platform::Query{.collection = "lanedash", .orderByDescending = "score", .limit = 10})
                        .dump();
  for (auto _ : state) {
    auto outcome = client.send("POST", "/v1/queries", body, "");
    if (!outcome.reply || outcome.reply->status != 200) state.SkipWithError("the ranking read failed");
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_TopTenThroughServer)->Unit(benchmark::kMicrosecond);

// A bare keep-alive socket to the server, as the Redis peer is read: the request's bytes
// written, and the answer read back by its Content-Length, with none of the app client's
// deadlines, retries and parsing.
class BareClient {
 public:
  explicit BareClient(unsigned short port) : socket_(io_) {
    socket_.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    socket_.set_option(boost::asio::ip::tcp::no_delay(true));
  }

  // The answer's body, or nothing when the answer is not a 200.
  std::optional<std::string_view> post(std::string_view path, std::string_view body) {
    answer_.erase(0, consumed_);
    consumed_ = 0;
    const auto request = fmt::format(
        "POST {} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Content-Length: {}\r\n\r\n{}",
        path, body.size(), body);
    boost::asio::write(socket_, boost::asio::buffer(request));
    constexpr std::string_view kLength = "Content-Length: ";
    const auto headEnd = boost::asio::read_until(socket_, boost::asio::dynamic_buffer(answer_), "\r\n\r\n");
    const auto length = answer_.find(kLength);
    if (!answer_.starts_with("HTTP/1.1 200") || length == std::string::npos || length > headEnd)
      return std::nullopt;
    consumed_ = headEnd + std::stoul(answer_.substr(length + kLength.size()));
    if (answer_.size() < consumed_)
      boost::asio::read(socket_, boost::asio::dynamic_buffer(answer_),
                        boost::asio::transfer_exactly(consumed_ - answer_.size()));
    return std::string_view(answer_).substr(headEnd, consumed_ - headEnd);
  }

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
  std::string answer_;
  std::size_t consumed_ = 0;
};

const std::string kTopTenQuery =
    platform::wire::toJson(
        platform::Query{.collection = "lanedash", .orderByDescending = "score", .limit = 10})
        .dump();

// The ranking read from a bare socket: the server's own cost, measured as the Redis and
// PostgreSQL peers are.
void BM_TopTenThroughServerBareClient(benchmark::State& state) {
  auto* server = filled(state);
  if (!server) return;
  BareClient client(server->http->port());
  for (auto _ : state) {
    const auto answer = client.post("/v1/queries", kTopTenQuery);
    if (!answer) {
      state.SkipWithError("the ranking read failed");
      break;
    }
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_TopTenThroughServerBareClient)->Unit(benchmark::kMicrosecond);

// The same top ten, as the server's store asks PostgreSQL for it, on one connection.
void BM_TopTenStraightToPostgres(benchmark::State& state) {
  if (!filled(state)) return;
  pqxx::connection connection(benchAddress());
  connection.prepare(
      "top",
      "SELECT d.id, d.body FROM field_index AS f JOIN documents AS d ON d.collection = f.collection AND "
      "d.id = f.id WHERE f.collection = $1 AND f.field = $2 ORDER BY f.kind DESC, f.num DESC NULLS "
      "LAST, f.txt DESC NULLS LAST, f.id LIMIT 10");
  for (auto _ : state) {
    pqxx::nontransaction transaction(connection);
    auto rows = transaction.exec_prepared("top", "lanedash", "score");
    if (rows.size() != 10) state.SkipWithError("the query found no top ten");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_TopTenStraightToPostgres)->Unit(benchmark::kMicrosecond);

// Just enough of the Redis protocol for the peer: commands out, whole replies read back.
class RedisConnection {
 public:
  explicit RedisConnection(const std::string& address) : socket_(io_) {
    const auto colon = address.rfind(':');
    boost::asio::ip::tcp::resolver resolver(io_);
    boost::asio::connect(socket_, resolver.resolve(address.substr(0, colon), address.substr(colon + 1)));
    socket_.set_option(boost::asio::ip::tcp::no_delay(true));
  }

  void send(const std::vector<std::string>& words) {
    auto out = fmt::format("*{}\r\n", words.size());
    for (const auto& word : words)
      fmt::format_to(std::back_inserter(out), "${}\r\n{}\r\n", word.size(), word);
    boost::asio::write(socket_, boost::asio::buffer(out));
  }
  // Reads one reply; the number of elements when it is an array.
  std::int64_t reply() {
    const auto header = line();
    const auto count = std::stoll(header.substr(1));
    switch (header[0]) {
      case '-':
        throw std::runtime_error("Redis: " + header.substr(1));
      case '$':
        if (count >= 0) take(static_cast<std::size_t>(count) + 2);
        return 0;
      case '*':
        for (std::int64_t i = 0; i < count; ++i) reply();
        return count;
      default:
        return 0;
    }
  }

 private:
  std::string line() {
    const auto end = boost::asio::read_until(socket_, buffer_, "\r\n");
    std::string text(boost::asio::buffers_begin(buffer_.data()),
                     boost::asio::buffers_begin(buffer_.data()) + end - 2);
    buffer_.consume(end);
    return text;
  }
  void take(std::size_t bytes) {
    if (buffer_.size() < bytes)
      boost::asio::read(socket_, buffer_, boost::asio::transfer_exactly(bytes - buffer_.size()));
    buffer_.consume(bytes);
  }

  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
  boost::asio::streambuf buffer_;
};

// A connection to the Redis peer holding the same spread of a million scores as the PostgreSQL
// store, as a sorted set (filled once a run); nothing, and the benchmark skipped, without one.
std::unique_ptr<RedisConnection> filledRedis(benchmark::State& state) {
  const char* address = std::getenv("ARCADEHUB_TEST_REDIS");
  if (address == nullptr || *address == '\0') {
    state.SkipWithError("no Redis: set ARCADEHUB_TEST_REDIS (scripts/peer-comparison does)");
    return nullptr;
  }
  auto redis = std::make_unique<RedisConnection>(address);
  static bool filled = false;
  if (!filled) {
    redis->send({"DEL", "lanedash"});
    redis->reply();
    constexpr std::int64_t kPerCommand = 1000;
    for (std::int64_t first = 1; first <= kDocuments; first += kPerCommand) {
      std::vector<std::string> words = {"ZADD", "lanedash"};
      for (auto g = first; g < first + kPerCommand && g <= kDocuments; ++g) {
        words.push_back(std::to_string(g * 7919 % 1000003));
        words.push_back(fmt::format("p{}", g));
      }
      redis->send(words);
    }
    for (std::int64_t first = 1; first <= kDocuments; first += kPerCommand) redis->reply();
    filled = true;
  }
  return redis;
}

void BM_TopTenFromRedis(benchmark::State& state) {
  const auto redis = filledRedis(state);
  if (!redis) return;
  const std::vector<std::string> topTen = {"ZREVRANGE", "lanedash", "0", "9"};
  for (auto _ : state) {
    redis->send(topTen);
    if (redis->reply() != 10) state.SkipWithError("the sorted set has no top ten");
  }
}
BENCHMARK(BM_TopTenFromRedis)->Unit(benchmark::kMicrosecond);

// The place of a score among the million, asked of the server from a bare socket as the Redis
// peer's ZREVRANK is; scores spread over the whole board.
void BM_OwnRankThroughServer(benchmark::State& state) {
  auto* server = filled(state);
  if (!server) return;
  BareClient client(server->http->port());
  std::vector<std::string> bodies;
  for (std::int64_t g = 1; g <= 1000; ++g)
    bodies.push_back(fmt::format(R"({{"collection":"lanedash","score":{}}})", g * 7919 * 1000 % 1000003));
  if (!client.post("/v1/ranks", bodies.front())) {  // the first asks the store for the million
    state.SkipWithError("the rank failed");
    return;
  }
  std::size_t next = 0;
  for (auto _ : state) {
    const auto answer = client.post("/v1/ranks", bodies[next++ % bodies.size()]);
    if (!answer) {
      state.SkipWithError("the rank failed");
      break;
    }
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_OwnRankThroughServer)->Name("BM_OwnRankThroughServer/1M")->Unit(benchmark::kMicrosecond);

// The Redis peer of the place: ZREVRANK of members spread over the same million.
void BM_OwnRankFromRedis(benchmark::State& state) {
  const auto redis = filledRedis(state);
  if (!redis) return;
  std::int64_t next = 0;
  for (auto _ : state) {
    redis->send({"ZREVRANK", "lanedash", fmt::format("p{}", next++ * 997 % kDocuments + 1)});
    redis->reply();
  }
}
BENCHMARK(BM_OwnRankFromRedis)->Name("BM_OwnRankFromRedis/1M")->Unit(benchmark::kMicrosecond);

// A second server on the same PostgreSQL schema, hearing the first one's announcements.
class SecondServer {
 public:
  SecondServer() {
    store = std::make_unique<server::PostgresStore>(benchAddress());
    server::ServiceOptions serviceOptions;
    serviceOptions.hashCost = platform::PasswordHashCost::cheapest();
    service = std::make_unique<server::CompetitionService>(*store, serviceOptions);
    store->watchChanges(
        [this](const server::CollectionChange& change) { service->collectionChanged(change); });
    server::ServerOptions options;
    options.port = 0;
    options.ioThreads = 1;
    http = std::make_unique<server::HttpServer>(*service, options);
    if (auto problem = http->listen()) std::abort();
    thread = std::thread([this] { http->run(); });
  }
  ~SecondServer() {
    http->stop();
    thread.join();
    store->watchChanges({});
  }

  std::unique_ptr<server::PostgresStore> store;
  std::unique_ptr<server::CompetitionService> service;
  std::unique_ptr<server::HttpServer> http;
  std::thread thread;
};

// A new leader ranked through one server (its run verified), until the other server's top ten shows it: the
// time from the write's acknowledgement to the first read of the other that has it (p50 and p99 of the
// iterations as counters). Iterations are 30 ms apart, beyond the 20 ms that announcements of one
// collection keep between them.
void BM_NewLeaderSeenByAnotherServer(benchmark::State& state) {
  auto* first = filled(state);
  if (!first) return;
  static SecondServer second;
  server::SimulatedDevice writer(first->url, std::chrono::seconds(5));
  static int writers = 0;
  if (!writer.signUp("Leader" + std::to_string(++writers), "secret1").ok) {
    state.SkipWithError("the sign-up failed");
    return;
  }
  BareClient reader(second.http->port());
  static std::int32_t leading = 2'000'000;
  std::vector<double> delays;
  for (auto _ : state) {
    reader.post("/v1/queries", kTopTenQuery);  // the other server holds its ten in memory
    const auto score = ++leading;
    if (writer.sendRun("lanedash", testing_support::fakeRun("lanedash", score)).state != "verified") {
      state.SkipWithError("the run was not verified");
      break;
    }
    const auto written = std::chrono::steady_clock::now();
    const auto wanted = fmt::format(R"("integer":{})", score);
    for (;;) {
      const auto answer = reader.post("/v1/queries", kTopTenQuery);
      if (answer && answer->find(wanted) != std::string_view::npos) break;
      if (std::chrono::steady_clock::now() - written > std::chrono::seconds(2)) {
        state.SkipWithError("the other server did not show the new leader within 2 s");
        return;
      }
    }
    const double delay = std::chrono::duration<double>(std::chrono::steady_clock::now() - written).count();
    delays.push_back(delay);
    state.SetIterationTime(delay);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  if (delays.empty()) return;
  std::sort(delays.begin(), delays.end());
  state.counters["p50_ms"] = delays[delays.size() / 2] * 1000;
  state.counters["p99_ms"] = delays[(delays.size() - 1) * 99 / 100] * 1000;
}
BENCHMARK(BM_NewLeaderSeenByAnotherServer)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

// One device writing rising bests, each acknowledged only once it is committed.
void BM_ScoreWriteThroughServer(benchmark::State& state) {
  auto* server = filled(state);
  if (!server) return;
  server::SimulatedDevice device(server->url, std::chrono::seconds(5));
  static int devices = 0;
  if (!device.signUp("Bench" + std::to_string(++devices), "secret1").ok) {
    state.SkipWithError("the sign-up failed");
    return;
  }
  std::int32_t score = 0;
  for (auto _ : state) {
    if (!device.writeBest("lanedash", ++score).ok) state.SkipWithError("the write failed");
  }
}
BENCHMARK(BM_ScoreWriteThroughServer)->Unit(benchmark::kMicrosecond);

// The store's committers alone: 64 writers, each raising the best of a document of its own, as the
// load's devices do, without HTTP or a session; items per second are durable writes a second.
void BM_ScoreWritesToTheStoreAtOnce(benchmark::State& state) {
  auto* server = filled(state);
  if (!server) return;
  const auto id = fmt::format("writer{}", state.thread_index());
  const server::WriteRule anything = [](const platform::Document*) { return std::nullopt; };
  std::int32_t score = 0;
  for (auto _ : state) {
    const platform::Fields fields = {{"nickname", id}, {"score", ++score}};
    if (!server->store->write("lanedash", id, fields, anything).ok()) state.SkipWithError("the write failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScoreWritesToTheStoreAtOnce)->Threads(64)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
