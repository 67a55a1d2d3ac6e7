// A store that fails under the server (a full disk, a database that stops answering) is answered
// 503 with one generic text: no request is blamed on the client, no address, file or SQL reaches
// it, and the real cause is in the server's log.

#include "server/store_failure.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "platform/remote/asio.h"
#include "platform/remote/wire.h"
#include "server/postgres_store.h"
#include "server/sqlite_store.h"
#include "tests/server/captured_log.h"
#include "tests/server/served_cloud.h"

// libpq keeps the error a server sends as it ends a connection (the database going away) in a
// result that is never freed when libpqxx finds the connection broken while awaiting notifications:
// 2 KiB a connection lost, in the library, not here.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:PQmakeEmptyPGresult\n";
}

namespace server {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using testing::ServedCloud;
using testing_support::TempFolder;

struct Answer {
  unsigned status = 0;
  std::string body;
};

// One request on a connection of its own.
Answer exchange(unsigned short port, http::verb method, const std::string& target, const std::string& body,
                const std::string& bearer = "") {
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::make_address("127.0.0.1"), port});
  http::request<http::string_body> request(method, target, 11);
  request.set(http::field::host, "127.0.0.1");
  if (!bearer.empty()) request.set(http::field::authorization, "Bearer " + bearer);
  request.body() = body;
  request.prepare_payload();
  http::write(socket, request);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  boost::beast::error_code ec;
  http::read(socket, buffer, response, ec);
  if (ec) return {};
  return {response.result_int(), response.body()};
}

// The requests of a signed-in device that reach the store: signing up and in, writing its score
// and sending its run, reading it back, reading the ranking and the ranked run.
class Player {
 public:
  Player(unsigned short port, std::string nickname) : port_(port), nickname_(std::move(nickname)) {}

  Answer signUp() {
    auto answer = exchange(port_, http::verb::post, "/v1/accounts", credentials());
    if (answer.status != 200) return answer;
    session_ = platform::wire::parse(answer.body)->at("session").get<std::string>();
    return exchange(port_, http::verb::put, "/v1/accounts/me/display-name",
                    platform::wire::Json{{"displayName", nickname_}}.dump(), session_);
  }
  // The requests that write to the store, each with its name.
  std::vector<std::pair<std::string, Answer>> writes() {
    return {
        {"sign-up", exchange(port_, http::verb::post, "/v1/accounts", credentials("Newcomer@example.org"))},
        {"sign-in", exchange(port_, http::verb::post, "/v1/sessions", credentials())},
        {"score write", writeScore(20)},
        {"run", sendRun(20)},
    };
  }
  // The requests that read from it.
  std::vector<std::pair<std::string, Answer>> reads() {
    return {
        {"read", exchange(port_, http::verb::get, "/v1/documents/lanedash/" + nickname_, "", session_)},
        {"ranking", exchange(port_, http::verb::post, "/v1/queries",
                             R"({"collection":"lanedash","orderByDescending":"score","limit":10})")},
        {"ranked run", exchange(port_, http::verb::get, "/v1/runs/lanedash/" + nickname_, "")},
    };
  }
  Answer writeScore(std::int32_t score) {
    const platform::wire::Json body{
        {"fields", platform::wire::toJson(testing::scoreFields(nickname_, score))}};
    return exchange(port_, http::verb::put, "/v1/documents/lanedash/" + nickname_, body.dump(), session_);
  }
  // The run of the score (see testing_support::FakeRunVerifier), which ranks it.
  Answer sendRun(std::int32_t score) {
    return exchange(port_, http::verb::put, "/v1/runs/lanedash/" + nickname_,
                    testing_support::fakeRun("lanedash", score), session_);
  }

 private:
  std::string credentials(const std::string& email = "") const {
    return platform::wire::Json{{"email", email.empty() ? nickname_ + "@example.org" : email},
                                {"password", "secret1"}}
        .dump();
  }

  unsigned short port_;
  std::string nickname_;
  std::string session_;
};

void expectStoreFailures(const std::vector<std::pair<std::string, Answer>>& answers,
                         const std::vector<std::string>& internals) {
  for (const auto& [name, answer] : answers) {
    SCOPED_TRACE(name);
    EXPECT_EQ(answer.status, 503u) << answer.body;
    const auto body = platform::wire::parse(answer.body);
    ASSERT_TRUE(body && body->contains("error")) << answer.body;
    EXPECT_EQ((*body)["error"]["message"], kStoreFailure);
    for (const auto& internal : internals)
      EXPECT_EQ(answer.body.find(internal), std::string::npos) << internal;
  }
}

// No file of the process may grow past its size now, as on a full disk: SQLite's next write to its
// log fails. Lifted when the object goes.
class FullDisk {
 public:
  explicit FullDisk(const std::filesystem::path& wal) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
    getrlimit(RLIMIT_FSIZE, &saved_);
    std::error_code missing;
    const auto size = std::filesystem::file_size(wal, missing);
    const rlimit full{missing ? 1 : size + 1, saved_.rlim_max};
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, SIG_DFL);
  }

 private:
  rlimit saved_{};
};

TEST(StoreFailureTest, AFullDiskIsAnswered503AndTheServerWritesAgainOnceThereIsRoom) {
  TempFolder folder;
  auto options = ServedCloud::cheapOptions();
  options.rankingMaxAge = std::chrono::milliseconds(0);  // every ranking is read from the store
  ServedCloud cloud(std::make_unique<SqliteStore>(folder.path()), options);
  Player player(cloud.port(), "Fullness");
  ASSERT_EQ(player.signUp().status, 200u);
  ASSERT_EQ(player.writeScore(10).status, 200u);
  ASSERT_EQ(player.sendRun(10).status, 200u);

  testing::CapturedLog log;
  {
    FullDisk full(folder.path() / "cloud.db-wal");
    expectStoreFailures(player.writes(), {folder.path().string(), "cloud.db", "rollback", "SQL", "disk"});
    for (const auto& [name, answer] : player.reads())
      EXPECT_EQ(answer.status, 200u) << name << " " << answer.body;
  }
  const auto logged = log.text();
  EXPECT_NE(logged.find("store failure: "), std::string::npos) << logged;
  EXPECT_EQ(logged.find("cannot rollback"), std::string::npos) << "the rollback hid the cause:\n" << logged;

  EXPECT_EQ(player.writeScore(30).status, 200u);
  EXPECT_EQ(player.sendRun(30).status, 200u);
  const auto ranking = exchange(cloud.port(), http::verb::post, "/v1/queries",
                                R"({"collection":"lanedash","orderByDescending":"score","limit":10})");
  EXPECT_NE(ranking.body.find(R"("integer":30)"), std::string::npos) << ranking.body;
}

// A PostgreSQL database of the test's own, which it can stop answering without touching any other
// test's.
class OwnDatabase {
 public:
  explicit OwnDatabase(const std::string& base) : base_(base) {
    unsigned char random[6];
    randombytes_buf(random, sizeof random);
    char hex[sizeof random * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, random, sizeof random);
    name_ = std::string("stopped_") + hex;
    pqxx::connection connection(base_);
    pqxx::nontransaction(connection).exec("CREATE DATABASE " + name_);
  }
  ~OwnDatabase() {
    pqxx::connection connection(base_);
    pqxx::nontransaction(connection).exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  }
  // The base address with this database in place of its own.
  std::string address() const {
    const auto query = base_.find('?');
    const auto slash = base_.rfind('/', query);
    return base_.substr(0, slash + 1) + name_ + (query == std::string::npos ? "" : base_.substr(query));
  }
  const std::string& name() const { return name_; }
  // No connection to it is taken from now on, and those open are ended.
  void stop() {
    pqxx::connection connection(base_);
    pqxx::nontransaction transaction(connection);
    transaction.exec("ALTER DATABASE " + name_ + " ALLOW_CONNECTIONS false");
    transaction.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = " +
                     transaction.quote(name_));
  }

 private:
  std::string base_;
  std::string name_;
};

TEST(StoreFailureTest, AStoppedPostgresqlIsAnswered503WithoutItsAddress) {
  const char* base = std::getenv("ARCADEHUB_TEST_POSTGRES");
  if (base == nullptr || *base == '\0') GTEST_SKIP() << "no test database: run through scripts/with-postgres";
  OwnDatabase database(base);
  auto options = ServedCloud::cheapOptions();
  options.rankingMaxAge = std::chrono::milliseconds(0);
  testing::CapturedLog log;
  {
    ServedCloud cloud(std::make_unique<PostgresStore>(database.address()), options);
    Player player(cloud.port(), "Stopped");
    ASSERT_EQ(player.signUp().status, 200u);
    ASSERT_EQ(player.writeScore(10).status, 200u);
    ASSERT_EQ(player.sendRun(10).status, 200u);

    database.stop();
    auto answers = player.writes();
    for (auto& read : player.reads()) answers.push_back(std::move(read));
    expectStoreFailures(answers,
                        {"127.0.0.1", database.name(), "PostgreSQL", "postgres", "SELECT", "connection"});
  }
  const auto logged = log.text();
  EXPECT_NE(logged.find("store failure: PostgreSQL: "), std::string::npos) << logged;
}

}  // namespace
}  // namespace server
