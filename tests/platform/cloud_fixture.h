#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/log.h"
#include "base/main_queue.h"
#include "platform/cloud/local_auth.h"
#include "platform/cloud/local_document_store.h"
#include "platform/cloud/store_operator.h"
#include "tests/support/temp_folder.h"

namespace platform::testing {

using testing_support::TempFolder;

// A local cloud (accounts and documents in one cloud.db) with no latency and the cheapest password
// hash, plus helpers that make a request and wait for its answer through the main queue.
class LocalCloudTest : public ::testing::Test {
 protected:
  LocalCloudTest() { log.setEcho(false); }

  // What the next start of the services hashes new passwords at.
  PasswordHashCost hashCost = PasswordHashCost::cheapest();
  // What the next start of the store plays the runs it is sent with (none: they stay pending).
  std::shared_ptr<const RunVerifier> verifier;

  std::filesystem::path cloudFolder() const { return folder.path() / "cloud"; }
  std::filesystem::path deviceFolder() const { return folder.path() / "device"; }

  LocalAuthOptions authOptions() const {
    return {cloudFolder(), deviceFolder(), std::chrono::milliseconds(0), hashCost};
  }
  LocalDocumentStoreOptions storeOptions() const {
    return {cloudFolder(), std::chrono::milliseconds(0), verifier};
  }

  LocalAuth& auth() {
    if (!auth_) auth_ = std::make_unique<LocalAuth>(authOptions(), queue, log);
    return *auth_;
  }
  LocalDocumentStore& store() {
    if (!store_) store_ = std::make_unique<LocalDocumentStore>(storeOptions(), queue, auth());
    return *store_;
  }
  // The operator's access to the same file, around the client rules: for what a test sets up or
  // looks at as the store keeps it.
  StoreOperator& admin() {
    if (!admin_) admin_ = std::make_unique<StoreOperator>(cloudFolder());
    return *admin_;
  }
  // Ends both services, as the end of an app run does; the next use starts them again.
  void restart() {
    store_.reset();
    auth_.reset();
    admin_.reset();
  }

  AuthResult createAccount(const std::string& email, const std::string& password) {
    return awaitAuth([&](AuthCallback done) { auth().createAccount(email, password, std::move(done)); });
  }
  AuthResult signIn(const std::string& email, const std::string& password) {
    return awaitAuth([&](AuthCallback done) { auth().signIn(email, password, std::move(done)); });
  }
  AuthResult signOut() {
    return awaitAuth([&](AuthCallback done) { auth().signOut(std::move(done)); });
  }
  AuthResult setDisplayName(const std::string& name) {
    return awaitAuth([&](AuthCallback done) { auth().setDisplayName(name, std::move(done)); });
  }
  // A new account named `nickname`, signed in.
  void signUp(const std::string& nickname) {
    ASSERT_TRUE(createAccount(nickname + "@example.org", "secret1").ok());
    ASSERT_TRUE(setDisplayName(nickname).ok());
  }

  WriteResult write(const std::string& collection, const std::string& id, Fields fields) {
    std::optional<WriteResult> answer;
    store().set(collection, id, std::move(fields), [&](const WriteResult& result) { answer = result; });
    store().flush();
    queue.drain();
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(WriteResult{id, "no answer"});
  }
  RunResult sendRun(const std::string& collection, const std::string& id, std::string replay) {
    std::optional<RunResult> answer;
    store().submitRun(collection, id, std::move(replay), [&](const RunResult& result) { answer = result; });
    store().flush();
    queue.drain();
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(RunResult{id, RunState::Pending, 0, {}, "no answer"});
  }
  ReplayResult fetchRun(const std::string& collection, const std::string& id) {
    std::optional<ReplayResult> answer;
    store().fetchRun(collection, id, [&](const ReplayResult& result) { answer = result; });
    store().flush();
    queue.drain();
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(ReplayResult{{}, "no answer"});
  }
  QueryResult query(Query query) {
    std::optional<QueryResult> answer;
    store().query(std::move(query), [&](const QueryResult& result) { answer = result; });
    store().flush();
    queue.drain();
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(QueryResult{{}, "no answer"});
  }

  TempFolder folder;
  base::MainQueue queue;
  base::Log log;

 private:
  template <typename Request>
  AuthResult awaitAuth(Request request) {
    std::optional<AuthResult> answer;
    request([&](const AuthResult& result) { answer = result; });
    auth().flush();
    queue.drain();
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(AuthResult{std::nullopt, AuthError{AuthErrorCode::Failure, "no answer"}});
  }

  std::unique_ptr<LocalAuth> auth_;
  std::unique_ptr<LocalDocumentStore> store_;
  std::unique_ptr<StoreOperator> admin_;
};

// The user record the app writes at sign-up for the account signUp(nickname) makes.
inline Fields userFields(const std::string& nickname) {
  return {{"email", nickname + "@example.org"},
          {"nickname", nickname},
          {"userid", "device-1"},
          {"referencecode", Null{}},
          {"regtime", ServerTimestamp{}}};
}

inline Fields scoreFields(const std::string& nickname, std::int32_t score) {
  return {{"nickname", nickname}, {"email", nickname + "@example.org"}, {"score", score}, {"gametime", 0}};
}

}  // namespace platform::testing
