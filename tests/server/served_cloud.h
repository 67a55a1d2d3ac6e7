#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/log.h"
#include "base/main_queue.h"
#include "platform/remote/remote_auth.h"
#include "platform/remote/remote_document_store.h"
#include "platform/remote/wire.h"
#include "server/http_server.h"
#include "server/sqlite_store.h"
#include "tests/server/http_get.h"
#include "tests/support/fake_run_verifier.h"
#include "tests/support/temp_folder.h"

namespace server::testing {

// A competition server on loopback (any free port), serving on its own threads for the life of
// the object, over the store it is given.
class ServedCloud {
 public:
  explicit ServedCloud(std::unique_ptr<Store> store, ServiceOptions serviceOptions = cheapOptions(),
                       ServerOptions serverOptions = smallServer())
      : store_(std::move(store)),
        service_(*store_, serviceOptions),
        http_(service_, std::move(serverOptions)) {
    store_->watchChanges(
        [this](const server::CollectionChange& change) { service_.collectionChanged(change); });
    if (auto problem = http_.listen()) ADD_FAILURE() << *problem;
    thread_ = std::thread([this] { http_.run(); });
  }
  ~ServedCloud() {
    http_.stop();
    thread_.join();
    store_->watchChanges({});  // the service goes before the store
  }

  // Cheap password hashes, and runs verified by the fake verifier (see fake_run_verifier.h).
  static ServiceOptions cheapOptions() {
    ServiceOptions options;
    options.hashCost = platform::PasswordHashCost::cheapest();
    options.runVerifier = std::make_shared<testing_support::FakeRunVerifier>();
    return options;
  }
  static ServerOptions smallServer() {
    ServerOptions options;
    options.port = 0;
    options.ioThreads = 2;
    options.storeThreads = 2;
    options.hashingThreads = 1;
    return options;
  }

  std::string url(const char* scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(http_.port());
  }
  unsigned short port() const { return http_.port(); }
  Store& store() { return *store_; }
  CompetitionService& service() { return service_; }

 private:
  // Members are built in this order and destroyed in reverse: the service refers to the store and
  // the HTTP server to the service, so each goes before what it uses.
  std::unique_ptr<Store> store_;
  CompetitionService service_;
  HttpServer http_;
  std::thread thread_;
};

// One device of the app talking to a server: its own folder, its connection and the two remote
// services, with helpers that make a request and wait for its answer on the main queue.
class Device {
 public:
  // The folder is the device's lasting storage. A second Device on the same folder, made after the
  // first is gone, acts as the same device restarted, saved session included. The url must be one
  // that parseCloudUrl accepts.
  Device(const std::string& url, const std::filesystem::path& folder,
         std::chrono::milliseconds timeout = std::chrono::milliseconds(5000),
         std::filesystem::path caFile = {}) {
    log.setEcho(false);
    std::string why;
    platform::RemoteOptions options;
    options.url = *platform::parseCloudUrl(url, why);
    options.timeout = timeout;
    options.deviceFolder = folder;
    options.caFile = std::move(caFile);
    connection_ = std::make_unique<platform::RemoteConnection>(options, queue, log);
    auth_ = std::make_unique<platform::RemoteAuth>(*connection_, log);
    store_ = std::make_unique<platform::RemoteDocumentStore>(*connection_, log);
    // Finishes whatever the services asked for while being built, so a saved session has already
    // been judged when the test first looks at the account.
    settle();
  }

  platform::RemoteAuth& auth() { return *auth_; }
  // The session secret of the signed-in account (empty when signed out).
  std::string bearer() const { return connection_->sessionToken().value_or(""); }

  platform::AuthResult createAccount(const std::string& email, const std::string& password) {
    return awaitAuth(
        [&](platform::AuthCallback done) { auth_->createAccount(email, password, std::move(done)); });
  }
  platform::AuthResult signIn(const std::string& email, const std::string& password) {
    return awaitAuth([&](platform::AuthCallback done) { auth_->signIn(email, password, std::move(done)); });
  }
  platform::AuthResult setDisplayName(const std::string& name) {
    return awaitAuth([&](platform::AuthCallback done) { auth_->setDisplayName(name, std::move(done)); });
  }
  // A new account named `nickname` (4 to 16 letters; e-mail NICKNAME@example.org, password "secret1"), signed
  // in.
  void signUp(const std::string& nickname) {
    // A failed ASSERT leaves only this function; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(createAccount(nickname + "@example.org", "secret1").ok());
    ASSERT_TRUE(setDisplayName(nickname).ok());
  }

  platform::WriteResult write(const std::string& collection, const std::string& id, platform::Fields fields) {
    std::optional<platform::WriteResult> answer;
    store_->set(collection, id, std::move(fields),
                [&](const platform::WriteResult& result) { answer = result; });
    settle();
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(platform::WriteResult{id, "no answer"});
  }
  platform::QueryResult query(platform::Query query) {
    std::optional<platform::QueryResult> answer;
    store_->query(std::move(query), [&](const platform::QueryResult& result) { answer = result; });
    settle();
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(platform::QueryResult{{}, "no answer"});
  }
  platform::RankResult rank(const std::string& collection, std::int32_t score) {
    std::optional<platform::RankResult> answer;
    store_->rank(collection, score, [&](const platform::RankResult& result) { answer = result; });
    settle();
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(platform::RankResult{0, "no answer"});
  }
  // Waits for every request made so far and delivers the answers.
  void settle() {
    connection_->flush();
    queue.drain();
  }

  base::MainQueue queue;
  base::Log log;

 private:
  template <typename Request>
  platform::AuthResult awaitAuth(Request request) {
    std::optional<platform::AuthResult> answer;
    request([&](const platform::AuthResult& result) { answer = result; });
    settle();
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(platform::AuthResult{
        std::nullopt, platform::AuthError{platform::AuthErrorCode::Failure, "no answer"}});
  }

  std::unique_ptr<platform::RemoteConnection> connection_;
  std::unique_ptr<platform::RemoteAuth> auth_;
  std::unique_ptr<platform::RemoteDocumentStore> store_;
};

// The e-mail is formed as in signUp, so the record matches the account of the same nickname. The
// registration time is left for the server to fill in.
inline platform::Fields userFields(const std::string& nickname) {
  return {{"email", nickname + "@example.org"},
          {"nickname", nickname},
          {"userid", "device-1"},
          {"referencecode", platform::Null{}},
          {"regtime", platform::ServerTimestamp{}}};
}

// A score of a ten-minute run, which every game's plausibility bound lets through.
inline platform::Fields scoreFields(const std::string& nickname, std::int32_t score) {
  return {{"nickname", nickname}, {"email", nickname + "@example.org"}, {"score", score}, {"gametime", 600}};
}

// Sends a run as the device's signed-in account: PUT /v1/runs/GAME/NICK.
inline HttpAnswer sendRun(unsigned short port, const Device& device, const std::string& game,
                          const std::string& nickname, std::string replay) {
  return httpSend(port, boost::beast::http::verb::put,
                  "/v1/runs/" + game + "/" + platform::wire::encodePathSegment(nickname), std::move(replay),
                  device.bearer());
}

// Ranks `score` of the device's player as a verified run (of a ten-minute play, as scoreFields)
// would, on a server with the fake verifier; false (with the answer reported) when it is not.
inline bool rankScore(unsigned short port, const Device& device, const std::string& game,
                      const std::string& nickname, std::int32_t score) {
  const auto answer = sendRun(port, device, game, nickname, testing_support::fakeRun(game, score));
  EXPECT_EQ(answer.status, 200u) << answer.body;
  return answer.status == 200 && answer.body.find("\"verified\"") != std::string::npos;
}

}  // namespace server::testing
