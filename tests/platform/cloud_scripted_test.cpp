/*
 * Pins down how the scripted store and the scripted sign-in answer, so that tests built on them
 * can rely on it. Callbacks wait for the main queue to be drained, and the store can hold answers
 * back until the test releases them. The scripted account follows the same path: it changes when
 * the answer is delivered, not when the request is made.
 */
#include <gtest/gtest.h>

#include "platform/cloud/scripted_auth.h"
#include "platform/cloud/scripted_document_store.h"

namespace platform {
namespace {

TEST(ScriptedDocumentStore, AnswersQueuedResultsThenTheFailureSwitchThenSuccess) {
  base::MainQueue queue;
  ScriptedDocumentStore store(queue);
  store.queueWriteResult({"", "disk full"});
  std::vector<std::string> answers;
  const auto record = [&](const WriteResult& result) {
    answers.push_back(result.documentId + ":" + result.error.value_or("ok"));
  };
  store.set("skyhoop", "Ada", {{"score", 1}}, record);
  // The outcome is fixed when the request is made: the switch is off again before drain(), yet the
  // second write still reports "offline".
  store.setFailure("offline");
  store.set("skyhoop", "Ada", {{"score", 2}}, record);
  store.setFailure(std::nullopt);
  store.set("skyhoop", "Ada", {{"score", 3}}, record);
  EXPECT_TRUE(answers.empty());  // never on the caller's stack
  queue.drain();
  EXPECT_EQ(answers, (std::vector<std::string>{"Ada:disk full", "Ada:offline", "Ada:ok"}));
  ASSERT_EQ(store.writes().size(), 3u);
  EXPECT_EQ(store.writes()[2].fields, (Fields{{"score", 3}}));

  // One result is queued for two queries. The first takes it and finds 1 document, the second
  // falls back to a success with 0.
  store.queueQueryResult({{Document{"Ada", {{"score", 9}}}}, std::nullopt});
  std::vector<std::size_t> found;
  store.query({.collection = "skyhoop", .orderByDescending = "score", .limit = 10},
              [&](const QueryResult& result) { found.push_back(result.documents.size()); });
  store.query({.collection = "skyhoop"},
              [&](const QueryResult& result) { found.push_back(result.documents.size()); });
  queue.drain();
  EXPECT_EQ(found, (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(store.queries()[0].limit, 10u);
}

TEST(ScriptedDocumentStore, HeldAnswersWaitForTheTest) {
  base::MainQueue queue;
  ScriptedDocumentStore store(queue);
  store.completions().hold();
  int answered = 0;
  store.query({.collection = "users"}, [&](const QueryResult&) { ++answered; });
  store.query({.collection = "users"}, [&](const QueryResult&) { ++answered; });
  queue.drain();
  EXPECT_EQ(answered, 0);
  EXPECT_TRUE(store.completions().releaseNext());
  queue.drain();
  EXPECT_EQ(answered, 1);
  store.completions().releaseAll();
  queue.drain();
  EXPECT_EQ(answered, 2);
}

TEST(ScriptedAuth, SucceedsByDefaultAndFailsWithQueuedCodes) {
  base::MainQueue queue;
  ScriptedAuth auth(queue);
  std::vector<int> codes;
  const auto record = [&](const AuthResult& result) {
    codes.push_back(result.ok() ? 0 : result.error->number());
  };

  auth.queueError(AuthErrorCode::EmailAlreadyInUse);
  auth.createAccount("ada@x.org", "secret", record);
  auth.setDisplayName("Ada", record);  // nobody signed in yet
  queue.drain();
  // 8 is the number of the queued EmailAlreadyInUse. That error was used up by createAccount, so
  // the 1 comes from naming an account while nobody is signed in.
  EXPECT_EQ(codes, (std::vector<int>{8, 1}));
  EXPECT_FALSE(auth.currentAccount().has_value());

  auth.signIn("ada@x.org", "secret", record);
  EXPECT_FALSE(auth.currentAccount().has_value());  // until the answer is delivered
  queue.drain();
  ASSERT_TRUE(auth.currentAccount().has_value());
  EXPECT_EQ(auth.currentAccount()->email, "ada@x.org");
  auth.setDisplayName("Ada", record);
  queue.drain();
  EXPECT_EQ(auth.currentAccount()->displayName, "Ada");
  EXPECT_EQ(codes.back(), 0);
  // Failed calls are recorded too: createAccount, setDisplayName, signIn and setDisplayName make
  // four, which puts the sign-in at index 2.
  ASSERT_EQ(auth.calls().size(), 4u);
  EXPECT_EQ(auth.calls()[2].operation, ScriptedAuth::Operation::SignIn);
  EXPECT_EQ(auth.calls()[2].password, "secret");
}

}  // namespace
}  // namespace platform
