/*
 * Checks what the local store lets a client write and read, by sending requests as one player or
 * another and looking at the answers and at the operator's view of the same file. Many tests start
 * from twoPlayers(), which leaves Bobby and Adaline with a user record and a score claim each.
 * Whoever signed up or signed in last is the account that the requests are judged by, so the order
 * of those calls is part of each test. No verifier is set in these tests, so a score written by a
 * client remains a claim, and a ranked one has to come from the operator.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/store_rules.h"
#include "tests/platform/cloud_fixture.h"

namespace platform {
namespace {

using testing::LocalCloudTest;
using testing::scoreFields;
using testing::userFields;

class StoreRulesTest : public LocalCloudTest {
 protected:
  // Everything the store holds, as the operator sees it.
  std::vector<Document> everything() {
    std::vector<Document> all;
    // Only the collections named here are read. A new case that writes to another collection needs
    // its name added, or a stray document there would go unnoticed.
    for (const char* collection : {"users", "skyhoop", "lanedash", "splashrun2", "forceupdate", "anything"}) {
      auto result = admin().query({.collection = collection});
      EXPECT_TRUE(result.ok()) << result.error.value_or("");
      for (auto& document : result.documents) all.push_back(std::move(document));
    }
    return all;
  }

  // Bobby's documents are in the store, then Adaline signs up and writes her own.
  void twoPlayers() {
    // signUp leaves the new account signed in, so Bobby's documents have to be written before
    // Adaline signs up; afterwards the store would refuse them as another player's.
    signUp("Bobby");
    ASSERT_TRUE(write("users", "Bobby", userFields("Bobby")).ok());
    ASSERT_TRUE(write("skyhoop", "Bobby", scoreFields("Bobby", 500)).ok());
    signUp("Adaline");
    ASSERT_TRUE(write("users", "Adaline", userFields("Adaline")).ok());
    // 100 is the stored best that later cases are measured against: 99 is refused, while 100 and
    // 150 are accepted.
    ASSERT_TRUE(write("skyhoop", "Adaline", scoreFields("Adaline", 100)).ok());
  }
};

// Works on a copy, so one base record serves many cases. An existing field is changed in its
// place, and a new name is added at the end, which is how the cases get an unknown field such as
// "admin".
Fields with(Fields fields, const std::string& name, Value value) {
  for (auto& field : fields) {
    if (field.name == name) {
      field.value = std::move(value);
      return fields;
    }
  }
  fields.push_back({name, std::move(value)});
  return fields;
}

// Also works on a copy, and returns the fields unchanged when none has that name.
Fields without(Fields fields, const std::string& name) {
  std::erase_if(fields, [&](const Field& field) { return field.name == name; });
  return fields;
}

TEST_F(StoreRulesTest, AttacksAreRefusedWithTheirReasonAndWriteNothing) {
  twoPlayers();
  const auto user = userFields("Adaline");
  // 200 is above the stored best of 100, so a case built from it is refused for the field it
  // changes and not for a low score.
  const auto score = scoreFields("Adaline", 200);
  struct Case {
    const char* what;
    std::string collection;
    std::string id;
    Fields fields;
    const char* reason;
  };
  // 4294967296 is 2 to the power of 32, past the largest 32-bit integer 2147483647; cut down to 32
  // bits it would turn into 0. The oversized text has 64 * 1024 = 65536 characters where 256 are
  // allowed.
  const Case cases[] = {
      {"another player's user record", "users", "Bobby", userFields("Bobby"), "belongs to another player"},
      {"another player's score", "skyhoop", "Bobby", scoreFields("Bobby", 900), "belongs to another player"},
      {"an id differing in letter case", "users", "adaline", userFields("adaline"), "another player"},
      {"another e-mail in the own record", "users", "Adaline", with(user, "email", "Bobby@example.org"),
       "\"email\" of \"users/Adaline\" must be the signed-in account's"},
      {"another nickname in the own record", "users", "Adaline", with(user, "nickname", "Bobby"),
       "\"nickname\" of \"users/Adaline\" must be \"Adaline\""},
      {"another nickname in the own score", "skyhoop", "Adaline", with(score, "nickname", "Bobby"),
       "must be \"Adaline\""},
      {"another e-mail in the own score", "skyhoop", "Adaline", with(score, "email", "Bobby@example.org"),
       "must be the signed-in account's"},
      {"a lower score", "skyhoop", "Adaline", scoreFields("Adaline", 99), "lower than the stored best 100"},
      {"an unbeatable decimal score", "skyhoop", "Adaline", with(score, "score", 1e300),
       "must be a 32-bit integer"},
      {"a score beyond 32 bits", "skyhoop", "Adaline", with(score, "score", 4294967296.0),
       "must be a 32-bit integer"},
      {"a score as text", "skyhoop", "Adaline", with(score, "score", "300"), "must be a 32-bit integer"},
      {"no score", "lanedash", "Adaline", without(score, "score"), "needs \"score\""},
      {"no e-mail", "users", "Adaline", without(user, "email"), "needs \"email\""},
      {"an unknown field", "users", "Adaline", with(user, "admin", 1), "has no field \"admin\""},
      {"an unknown field in a score", "skyhoop", "Adaline", with(score, "bonus", 5), "no field \"bonus\""},
      {"an oversized text", "users", "Adaline", with(user, "referencecode", std::string(64 * 1024, 'x')),
       "at most 256 are allowed"},
      {"a registration time of its own", "users", "Adaline",
       with(user, "regtime", Timestamp(std::chrono::microseconds(1))), "must be the server's timestamp"},
      {"a read-only collection", "forceupdate", "current", {{"version", "9.9"}}, "read-only"},
      {"an unknown collection", "anything", "Adaline", user, "cannot be written"},
  };
  // Documents are compared whole, so a changed field would show up as well as an added or a
  // missing document.
  const auto before = everything();
  for (const auto& c : cases) {
    const auto result = write(c.collection, c.id, c.fields);
    // An ASSERT, because the next line reads the error, and an accepted write has none.
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_NE(result.error->find(c.reason), std::string::npos) << c.what << ": " << *result.error;
  }
  EXPECT_EQ(everything(), before);
}

// A client that claims to be Adaline and presents a session of its own making.
class PresentedSession final : public Auth {
 public:
  // The account and the token are given separately, so a test can pair a real account with a token
  // that does not belong to it.
  PresentedSession(std::optional<Account> claimed, std::string token)
      : claimed_(std::move(claimed)), token_(std::move(token)) {}
  // The operations do nothing and do not call back, so a test must not wait for an answer from
  // them.
  void createAccount(std::string, std::string, AuthCallback) override {}
  void signIn(std::string, std::string, AuthCallback) override {}
  void setDisplayName(std::string, AuthCallback) override {}
  void requestPasswordReset(std::string, AuthCallback) override {}
  void resetPassword(std::string, std::string, std::string, AuthCallback) override {}
  void signOut(AuthCallback) override {}
  std::optional<Account> currentAccount() const override { return claimed_; }
  std::optional<std::string> sessionToken() const override { return token_; }

 private:
  std::optional<Account> claimed_;
  std::string token_;
};

TEST_F(StoreRulesTest, ForgedCopiedAndExpiredSessionsWriteNothing) {
  twoPlayers();
  // The real account, copied up front, so that the token is the part of the session that is wrong
  // in these cases.
  const auto adaline = auth().currentAccount();
  // Reads the session with the lowest rowid straight from the file. The table keeps token_hash,
  // not what a client presents, so handing the stored value back is answered with "not known".
  const auto storedHash = [&] {
    auto database = openCloudDatabase(cloudFolder());
    auto select = database->prepare("SELECT token_hash FROM sessions ORDER BY rowid LIMIT 1");
    auto run = select.run();
    // The text is copied into a string here, because the statement and the database are closed on
    // return.
    return run.step() == StepResult::Row ? std::string(run.columnText(0)) : std::string();
  };
  const auto expireEverySession = [&] {
    auto database = openCloudDatabase(cloudFolder());
    // Moves the expiry of all sessions in the file to 0, so the test does not have to wait for one
    // to run out.
    ASSERT_TRUE(database->execute("UPDATE sessions SET expires_at = 0"));
  };
  struct Case {
    const char* what;
    // Called in the loop when its case comes up, not while the table is built. The last case
    // changes the sessions as it runs, and this keeps the change away from the cases before it.
    std::function<std::string()> token;
    const char* reason;
  };
  const Case cases[] = {
      {"a forged session", [] { return std::string(64, 'a'); }, "not known"},
      {"the hash copied from cloud.db", storedHash, "not known"},
      {"the account id of the old session files", [&] { return adaline->id; }, "not known"},
      {"an expired session",
       [&] {
         // The token is fetched before the sessions are changed. It is one the store knows, so the
         // answer is "expired" and not "not known".
         const auto token = *auth().sessionToken();
         expireEverySession();
         return token;
       },
       "expired"},
  };
  const auto before = everything();
  for (const auto& c : cases) {
    PresentedSession client(adaline, c.token());
    // A second store on the same cloud folder, which asks client instead of auth() who is signed
    // in. It is declared after client and is therefore destroyed before it.
    LocalDocumentStore store(storeOptions(), queue, client);
    std::optional<WriteResult> answer;
    // The document is Adaline's own and 1000 beats her best of 100, which leaves the session as
    // the ground for a refusal.
    store.set("skyhoop", "Adaline", scoreFields("Adaline", 1000), [&](const WriteResult& r) { answer = r; });
    // flush() comes first so that the store has finished the request; drain() then runs the
    // callback that waits in the main queue.
    store.flush();
    queue.drain();
    ASSERT_TRUE(answer && !answer->ok()) << c.what;
    EXPECT_NE(answer->error->find(c.reason), std::string::npos) << c.what << ": " << *answer->error;
  }
  EXPECT_EQ(everything(), before);
}

TEST_F(StoreRulesTest, ThePlayersOwnWritesAreAccepted) {
  twoPlayers();
  const auto user = userFields("Adaline");
  const auto kLargest =
      with(scoreFields("Adaline", std::numeric_limits<std::int32_t>::max()), "gametime", 1'000'000);
  struct Case {
    const char* what;
    std::string collection;
    Fields fields;
  };
  // The order of the skyhoop cases matters, because each accepted score becomes the best for the
  // next: 100, then 150, then 2147483647. With the largest first, the other two would be refused
  // as lower.
  const Case cases[] = {
      {"the sign-up record again", "users", user},
      {"the e-mail in other letter case", "users", with(user, "email", "ADALINE@Example.org")},
      {"a reference code", "users", with(user, "referencecode", "R-2024")},
      {"texts at the size limit", "users", with(user, "userid", std::string(kMaxClientTextBytes, 'd'))},
      {"the same best again", "skyhoop", scoreFields("Adaline", 100)},
      {"a higher best", "skyhoop", scoreFields("Adaline", 150)},
      {"the largest score after a long enough run", "skyhoop", kLargest},
      {"a first score of another game", "lanedash", scoreFields("Adaline", 3)},
      {"a score without game time", "splashrun2", without(scoreFields("Adaline", 7), "gametime")},
  };
  for (const auto& c : cases) {
    const auto result = write(c.collection, "Adaline", c.fields);
    EXPECT_TRUE(result.ok()) << c.what << ": " << result.error.value_or("");
    // User records are written outright. Scores come back as pending in all three games, since
    // there is no verifier to confirm them.
    EXPECT_EQ(result.pending, c.collection != "users") << c.what;
  }
  // A score is kept as the player's claim, which the next one is checked against; none is ranked.
  const auto lower = write("skyhoop", "Adaline", with(kLargest, "score", 150));
  // 150 was accepted as a higher best in the loop, and is refused now that the claim stands at
  // 2147483647.
  EXPECT_NE(lower.error.value_or("").find("lower than the stored best 2147483647"), std::string::npos)
      << lower.error.value_or("accepted");
  EXPECT_TRUE(admin().query({.collection = "skyhoop", .orderByDescending = "score"}).documents.empty());
}

TEST_F(StoreRulesTest, SignedOutDevicesWriteNothing) {
  const auto result = write("users", "Adaline", userFields("Adaline"));
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error->find("signed-in"), std::string::npos) << *result.error;
}

TEST_F(StoreRulesTest, AnAccountWithoutADisplayNameOwnsNoDocument) {
  // Leaves out the setDisplayName step of signUp(), so the account has no name by which it could
  // own a document.
  ASSERT_TRUE(createAccount("Adaline@example.org", "secret1").ok());
  EXPECT_FALSE(write("users", "Adaline", userFields("Adaline")).ok());
  EXPECT_FALSE(write("users", "", userFields("")).ok());
}

TEST_F(StoreRulesTest, TheRulesFollowTheAccountSignedInWhenTheRequestIsMade) {
  signUp("Adaline");
  signUp("Adele");
  // Adele signed up last, so she is the current account. Her own e-mail in the record does not
  // help, because the document is named after Adaline.
  EXPECT_FALSE(write("users", "Adaline", with(userFields("Adaline"), "email", "Adele@example.org")).ok());
  EXPECT_TRUE(write("users", "Adele", userFields("Adele")).ok());
}

// Documents belong to the account of that display name, so no second account may take it.
TEST_F(StoreRulesTest, ADisplayNameNamesOneAccountSoNoOtherCanWriteItsDocuments) {
  signUp("Adaline");
  ASSERT_TRUE(write("users", "Adaline", userFields("Adaline")).ok());
  ASSERT_TRUE(createAccount("Evelyn@example.org", "secret1").ok());
  const auto taken = setDisplayName("Adaline");
  ASSERT_FALSE(taken.ok());
  EXPECT_NE(taken.error->message.find("the nickname is taken"), std::string::npos);
  // The refused name was not given to the new account, so the record stays out of its reach even
  // with its own e-mail filled in.
  EXPECT_FALSE(write("users", "Adaline", with(userFields("Adaline"), "email", "Evelyn@example.org")).ok());
  EXPECT_TRUE(setDisplayName("Evelyn").ok()) << "a free name is still taken";
}

TEST_F(StoreRulesTest, OthersReadNicknamesAndScoresButNeverAnEmail) {
  twoPlayers();  // Adaline is signed in
  // The scores are set through the operator because a client's write would stay a claim, and the
  // ranking query below would find nothing.
  for (const char* player : {"Bobby", "Adaline"})
    ASSERT_TRUE(admin().set("skyhoop", player, scoreFields(player, 100)).ok());  // ranked
  const auto ranking = query({.collection = "skyhoop", .orderByDescending = "score", .limit = 10});
  ASSERT_TRUE(ranking.ok()) << *ranking.error;
  ASSERT_EQ(ranking.documents.size(), 2u);
  for (const auto& document : ranking.documents) {
    EXPECT_EQ(document.find("email"), nullptr) << document.id;  // her own included
    EXPECT_NE(document.find("score"), nullptr);
  }

  const auto taken = query({.collection = "users", .whereEqual = Field{"nickname", "Bobby"}});
  ASSERT_EQ(taken.documents.size(), 1u) << "the nickname check still sees a taken name";
  // The whole field list is compared, so one more field of Bobby's record in the answer would fail
  // the test.
  EXPECT_EQ(taken.documents[0].fields, (Fields{{"nickname", "Bobby"}}));
  const auto own = query({.collection = "users", .whereEqual = Field{"nickname", "Adaline"}});
  ASSERT_EQ(own.documents.size(), 1u);
  EXPECT_NE(own.documents[0].find("email"), nullptr) << "a player sees her own record whole";
}

TEST_F(StoreRulesTest, APlayerIsLookedUpByEmailOnlyByItsOwnAccount) {
  twoPlayers();
  const auto lookup = [&](const char* email) {
    return query({.collection = "users", .whereEqual = Field{"email", email}});
  };
  // Other letter case still counts as her own address, so the query is allowed; it finds nothing
  // because the stored text is matched exactly.
  const auto own = lookup("adaline@EXAMPLE.org");
  ASSERT_TRUE(own.ok()) << *own.error;
  EXPECT_TRUE(own.documents.empty()) << "the lookup is exact, as typed at sign-up";
  const auto exact = lookup("Adaline@example.org");
  ASSERT_EQ(exact.documents.size(), 1u);
  EXPECT_EQ(exact.documents[0].id, "Adaline");

  const auto other = lookup("Bobby@example.org");
  // Another account's address ends in an error, unlike her own in other letters, which gave a
  // successful answer without documents.
  ASSERT_FALSE(other.ok());
  EXPECT_NE(other.error->find("permission denied"), std::string::npos) << *other.error;
  restart();
  // Tries the same rule from the other side: Bobby is now the signed-in account, over the records
  // written before the restart.
  ASSERT_TRUE(signIn("Bobby@example.org", "secret1").ok());
  EXPECT_FALSE(lookup("Adaline@example.org").ok());
}

TEST_F(StoreRulesTest, TheOperatorMaintainsReadOnlyCollectionsThatClientsRead) {
  // Checked first, so that an operator who cannot reach the file is not mistaken for a rule that
  // refuses the writes.
  ASSERT_FALSE(admin().unavailable().has_value());
  ASSERT_TRUE(admin().set("forceupdate", "current", {{"version", "1.5"}}).ok());
  ASSERT_TRUE(
      admin().set("skyhoop", "Bobby", scoreFields("Bobby", 5)).ok());  // the operator may lower or fix scores

  // Nobody has signed in during this test, so it also shows that reading this collection needs no
  // account.
  const auto read = query({.collection = "forceupdate"});
  ASSERT_EQ(read.documents.size(), 1u);
  EXPECT_EQ(read.documents[0].fields, (Fields{{"version", "1.5"}}));
}

}  // namespace
}  // namespace platform
