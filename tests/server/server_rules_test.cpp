/*
 * Tries the server's rules on accounts, nicknames, scores and private fields against each kind of
 * store. Most requests come from a Device, a real client speaking HTTP to a ServedCloud on
 * loopback; where a test needs a session or body that client would not send, or the bare status,
 * it calls the service or route() directly. The fixture gives each test one server on a store in a
 * folder of its own, and devices keep their sessions in subfolders of it. A typical test signs
 * players up, makes a valid write as a baseline, then tries what must be refused and checks the
 * reason and the data left behind.
 */
#include <gtest/gtest.h>

#include <pqxx/pqxx>

#include "platform/cloud/session_token.h"
#include "platform/sqlite/sqlite_database.h"
#include "server/routes.h"
#include "tests/server/served_cloud.h"
#include "tests/server/store_kinds.h"

namespace server {
namespace {

using platform::Fields;
using testing::Device;
using testing::scoreFields;
using testing::ServedCloud;
using testing::userFields;
using testing_support::TempFolder;

// Every case of the store's rules, sent over HTTP by a real client, against each kind of store.
class ServerRulesTest : public ::testing::TestWithParam<const char*> {
 protected:
  // Skipping here also skips the test body, so the tests can use `cloud` without checking it for
  // null.
  void SetUp() override {
    std::string skip;
    auto store = testing::makeStore(GetParam(), folder.path(), skip);
    if (!store) GTEST_SKIP() << skip;
    cloud = std::make_unique<ServedCloud>(std::move(store));
  }

  // The name picks the folder, and the folder holds the saved session: asking again for the same
  // name, once the first device is gone, gives the same player after a restart. The address is
  // read at each call, so a device made after `cloud` is replaced talks to the new server.
  std::unique_ptr<Device> device(const std::string& name) {
    return std::make_unique<Device>(cloud->url(), folder.path() / name);
  }

  // Returns -1 when the reader sees no such document, or one whose score is missing or not a
  // 32-bit integer. The scores written in these tests are positive, so -1 cannot be mistaken for
  // one.
  std::int32_t storedScore(Device& reader, const std::string& collection, const std::string& id) {
    // Looping over a member of the returned result keeps the whole temporary alive until the loop
    // ends.
    for (const auto& document : reader.query({.collection = collection}).documents) {
      if (document.id != id) continue;
      if (const auto* score = std::get_if<std::int32_t>(document.find("score"))) return *score;
    }
    return -1;
  }

  // Every document a player can list, as that player sees it.
  std::vector<platform::Document> everything(Device& reader) {
    std::vector<platform::Document> all;
    for (const char* collection : {"users", "skyhoop", "lanedash", "splashrun2", "forceupdate"}) {
      auto result = reader.query({.collection = collection});
      for (auto& document : result.documents) all.push_back(std::move(document));
    }
    return all;
  }

  TempFolder folder;
  // Declared after the folder and so destroyed before it: the server stops and closes its store
  // while the folder is still there.
  std::unique_ptr<ServedCloud> cloud;
};

// Works on its own copy of the fields, so the caller's set stays valid for the next case. A known
// name has its value replaced in place, as with "email"; an unknown one is appended, as "admin"
// becomes a sixth field of a user record.
Fields with(Fields fields, const std::string& name, platform::Value value) {
  for (auto& field : fields) {
    if (field.name == name) {
      field.value = std::move(value);
      return fields;
    }
  }
  fields.push_back({name, std::move(value)});
  return fields;
}

TEST_P(ServerRulesTest, AttacksOverTheNetworkAreRefusedWithTheirReasonAndWriteNothing) {
  auto bobby = device("bobby");
  bobby->signUp("Bobby");
  ASSERT_TRUE(bobby->write("skyhoop", "Bobby", scoreFields("Bobby", 500)).ok());
  auto ada = device("adaline");
  ada->signUp("Adaline");
  ASSERT_TRUE(ada->write("users", "Adaline", userFields("Adaline")).ok());
  ASSERT_TRUE(ada->write("skyhoop", "Adaline", scoreFields("Adaline", 100)).ok());

  // Both sets would be accepted as they are, 200 being above the stored 100, so each case built on
  // them is refused for the one thing it changes.
  const auto user = userFields("Adaline");
  const auto score = scoreFields("Adaline", 200);
  struct Case {
    const char* what;
    std::string collection;
    std::string id;
    Fields fields;
    const char* reason;
  };
  // The reason only has to appear somewhere in the error. Numbers sit just past a limit or far
  // beyond it: 99 is one below the stored best, 4294967296 is 2^32 and cannot fit 32 bits, and the
  // long text has 8192 characters where 256 are allowed.
  const Case cases[] = {
      {"another player's user record", "users", "Bobby", userFields("Bobby"), "belongs to another player"},
      {"another player's score", "skyhoop", "Bobby", scoreFields("Bobby", 900), "belongs to another player"},
      {"another e-mail in the own record", "users", "Adaline", with(user, "email", "Bobby@example.org"),
       "must be the signed-in account's"},
      {"another nickname in the own score", "skyhoop", "Adaline", with(score, "nickname", "Bobby"),
       "must be \"Adaline\""},
      {"a lower score", "skyhoop", "Adaline", scoreFields("Adaline", 99), "lower than the stored best 100"},
      {"an unbeatable decimal score", "skyhoop", "Adaline", with(score, "score", 1e300), "32-bit integer"},
      {"a score beyond 32 bits", "skyhoop", "Adaline", with(score, "score", 4294967296.0), "32-bit integer"},
      {"a score as text", "skyhoop", "Adaline", with(score, "score", "300"), "32-bit integer"},
      {"an unknown field", "users", "Adaline", with(user, "admin", 1), "has no field \"admin\""},
      {"an oversized text", "users", "Adaline", with(user, "referencecode", std::string(8 * 1024, 'x')),
       "at most 256 are allowed"},
      {"a registration time of its own", "users", "Adaline",
       with(user, "regtime", platform::Timestamp(std::chrono::microseconds(1))), "server's timestamp"},
      {"a read-only collection", "forceupdate", "current", {{"version", "9.9"}}, "read-only"},
      {"an unknown collection", "anything", "Adaline", user, "cannot be written"},
      {"an id that climbs out", "skyhoop", "..", score, "write refused"},
      {"a field twice", "skyhoop", "Adaline", {{"score", 300}, {"score", 400}}, "write refused"},
  };
  // Taken and compared through the same reader, because what a player sees depends on who asks.
  const auto before = everything(*bobby);
  for (const auto& c : cases) {
    const auto result = ada->write(c.collection, c.id, c.fields);
    // Must stop the test on an accepted write, as the next line dereferences the error.
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_NE(result.error->find(c.reason), std::string::npos) << c.what << ": " << *result.error;
  }
  EXPECT_EQ(everything(*bobby), before);
}

TEST_P(ServerRulesTest, OthersSeeNoEmailAndLookUpNoOneElsesAddress) {
  auto bobby = device("bobby");
  bobby->signUp("Bobby");
  ASSERT_TRUE(bobby->write("users", "Bobby", userFields("Bobby")).ok());
  ASSERT_TRUE(testing::rankScore(cloud->port(), *bobby, "lanedash", "Bobby", 70));
  auto ada = device("adaline");
  ada->signUp("Adaline");
  ASSERT_TRUE(testing::rankScore(cloud->port(), *ada, "lanedash", "Adaline", 90));

  // Adaline's 90 was ranked after Bobby's 70, so finding her first shows the order comes from the
  // score and not from the time of writing.
  const auto ranking = ada->query({.collection = "lanedash", .orderByDescending = "score", .limit = 10});
  ASSERT_TRUE(ranking.ok()) << ranking.error.value_or("");
  ASSERT_EQ(ranking.documents.size(), 2u);
  EXPECT_EQ(ranking.documents[0].id, "Adaline");
  for (const auto& document : ranking.documents) {
    EXPECT_EQ(document.find("email"), nullptr) << document.id;
    EXPECT_NE(document.find("score"), nullptr) << document.id;
  }
  // Looking up a nickname has to work for everyone, since the app asks this way whether a name is
  // taken; only the address is left out of the answer.
  const auto taken = ada->query({.collection = "users", .whereEqual = platform::Field{"nickname", "Bobby"}});
  ASSERT_EQ(taken.documents.size(), 1u);
  EXPECT_EQ(taken.documents[0].find("email"), nullptr);
  // The query itself fails rather than returning an empty list. The same query from the address's
  // owner succeeds below and includes the e-mail.
  EXPECT_FALSE(
      ada->query({.collection = "users", .whereEqual = platform::Field{"email", "Bobby@example.org"}}).ok());
  const auto own =
      bobby->query({.collection = "users", .whereEqual = platform::Field{"email", "Bobby@example.org"}});
  ASSERT_EQ(own.documents.size(), 1u);
  EXPECT_NE(own.documents[0].find("email"), nullptr);
}

TEST_P(ServerRulesTest, ForgedExpiredAndMissingSessionsWriteNothing) {
  auto ada = device("ada");
  ada->signUp("Adaline");
  const auto adaId = ada->auth().currentAccount()->id;

  // A session the server never issued, one that has expired, and none at all.
  const auto expired = platform::newSessionToken();
  // The store takes the session although it ended a second ago, so the refusal below has to come
  // from checking the expiry when the session is used.
  ASSERT_FALSE(cloud->store().addSession(platform::sessionTokenHash(expired), adaId,
                                         platform::timestampNow() - std::chrono::seconds(1)));
  // Goes to the service directly because a Device sends only its own session. The fields are
  // valid, which leaves the bearer as the one thing that differs between calls.
  const auto put = [&](const std::string& bearer) {
    return cloud->service().write(bearer, "lanedash", "Adaline",
                                  {{"fields", platform::wire::toJson(scoreFields("Adaline", 10))}});
  };
  EXPECT_EQ(put(platform::newSessionToken()).status, 401u);
  EXPECT_EQ(put(expired).status, 401u);
  EXPECT_EQ(put(platform::sessionTokenHash(expired)).status, 401u);  // what the store keeps does not sign in
  // No session at all is answered with 403, unlike a session that is not accepted, which gets 401.
  EXPECT_EQ(put("").status, 403u);
  EXPECT_EQ(storedScore(*ada, "lanedash", "Adaline"), -1);

  // The device's own session still works, and outlives a restart of the device.
  ada.reset();
  auto again = device("ada");
  // No sign-in was made on this device: the account comes from the session saved in its folder.
  ASSERT_TRUE(again->auth().currentAccount());
  EXPECT_TRUE(again->write("lanedash", "Adaline", scoreFields("Adaline", 10)).ok());
}

TEST_P(ServerRulesTest, ADeviceWhoseSessionTheServerRefusesIsSignedOut) {
  auto ada = device("ada");
  ada->signUp("Adaline");
  ada.reset();
  // A new server at the same address, on a new store, has never seen the saved session.
  auto sameAddress = ServedCloud::smallServer();
  sameAddress.port = static_cast<unsigned short>(std::stoi(cloud->url().substr(cloud->url().rfind(':') + 1)));
  // The old server must give up the port first; assigning the new one directly would construct it
  // while the old one still listens there.
  cloud.reset();
  TempFolder other;
  std::string skip;
  cloud = std::make_unique<ServedCloud>(testing::makeStore(GetParam(), other.path(), skip),
                                        ServedCloud::cheapOptions(), sameAddress);
  // The constructor waits for its requests to be answered, so the server's refusal has already
  // reached the device when the account is checked.
  auto again = device("ada");
  EXPECT_FALSE(again->auth().currentAccount());
  EXPECT_TRUE(again->log.contains("no longer accepts this device's session"));
}

// A player renames away and another takes the freed name to read the first one's record and
// write over the first one's score: the nickname is the account's for good, so nothing of it works.
TEST_P(ServerRulesTest, ANicknameCannotBeFreedForAnotherToTakeOver) {
  auto victim = device("victim");
  victim->signUp("Vic2lqh");
  ASSERT_TRUE(victim->write("users", "Vic2lqh", userFields("Vic2lqh")).ok());
  ASSERT_TRUE(testing::rankScore(cloud->port(), *victim, "lanedash", "Vic2lqh", 900));
  const auto renamed = victim->setDisplayName("Victor99");
  ASSERT_FALSE(renamed.ok());
  EXPECT_NE(renamed.error->message.find("set once"), std::string::npos) << renamed.error->message;

  auto attacker = device("attacker");
  ASSERT_TRUE(attacker->createAccount("mallory@example.org", "secret1").ok());
  // The app's nickname check finds the taken name in every look, and says "Kullanıcı adı alındı".
  const auto check =
      attacker->query({.collection = "users", .whereEqual = platform::Field{"nickname", "VIC2LQH"}});
  ASSERT_TRUE(check.ok()) << check.error.value_or("");
  EXPECT_EQ(check.documents.size(), 1u);
  // The name as it is, in lower case, with a dotless ı for the i, and with the digit 1 for the
  // letter l. Each must count as the same name.
  for (const char* name : {"Vic2lqh", "vic2lqh", "V\u0131c2lqh", "Vic21qh"}) {
    const auto taken = attacker->setDisplayName(name);
    ASSERT_FALSE(taken.ok()) << name;
    EXPECT_NE(taken.error->message.find("taken"), std::string::npos) << taken.error->message;
  }
  // A free name is accepted, so the refusals above were about the name and not about this account.
  ASSERT_TRUE(attacker->setDisplayName("Mallory").ok());
  ASSERT_TRUE(testing::rankScore(cloud->port(), *attacker, "lanedash", "Mallory", 950));
  EXPECT_FALSE(attacker->setDisplayName("Mallory2").ok()) << "a second name, a second entry in the top ten";
  // 1000 would beat the stored 900, so the refusal cannot be the one for a lower score.
  EXPECT_FALSE(attacker->write("lanedash", "Vic2lqh", scoreFields("Vic2lqh", 1000)).ok());

  // Reads the single document by its path to get the bare status: 403 for another player, 200 with
  // the address included for the owner.
  const auto read = [&](Device& who) {
    return route(cloud->service(), Request{"GET", "/v1/documents/users/Vic2lqh",
                                           who.auth().sessionToken().value_or(""), "", "127.0.0.1"});
  };
  EXPECT_EQ(read(*attacker).status, 403u);
  const auto own = read(*victim);
  ASSERT_EQ(own.status, 200u) << own.body.dump();
  EXPECT_NE(own.body.dump().find("Vic2lqh@example.org"), std::string::npos);
  EXPECT_EQ(storedScore(*victim, "lanedash", "Vic2lqh"), 900);
  const auto top = victim->query({.collection = "lanedash", .orderByDescending = "score", .limit = 10});
  ASSERT_EQ(top.documents.size(), 2u);
}

// A session ended through one server (as a sign-out or a ban ends it) is refused by another
// server sharing the store at once, not when its memory of the session runs out.
TEST_P(ServerRulesTest, AnAccountChangedThroughOneServerIsCheckedAgainByTheOtherAtOnce) {
  // Comparing with a std::string compares the text; two char pointers would compare addresses.
  if (GetParam() != std::string("postgresql")) GTEST_SKIP() << "several servers share PostgreSQL only";
  auto options = ServedCloud::cheapOptions();
  // Much longer than the five seconds waited below, so a session that merely ran out of the cache
  // cannot make the test pass.
  options.sessionCacheMaxAge = std::chrono::minutes(1);
  // Opens the same store a second time, giving two servers with separate memories over one
  // database.
  ServedCloud second(testing::reopenStore(GetParam(), folder.path()), options);
  Device ada(second.url(), folder.path() / "ada");
  ada.signUp("Adaline");
  ASSERT_TRUE(ada.write("lanedash", "Adaline", scoreFields("Adaline", 10)).ok());  // remembered there now

  const auto accountId = ada.auth().currentAccount()->id;
  pqxx::connection connection(testing::storeAddress(GetParam(), folder.path()));
  // Deleted behind the back of both servers: the second one still remembers the session and learns
  // of the change only from the announcement made through the first.
  pqxx::nontransaction(connection).exec_params("DELETE FROM sessions WHERE account_id = $1", accountId);
  ASSERT_FALSE(cloud->store().announceAccountChange(accountId));

  const auto announced = std::chrono::steady_clock::now();
  std::int32_t score = 10;
  // Writes every 20 ms until one is refused or five seconds have passed. The score rises each
  // time, so no attempt can fail for being lower than the stored best.
  while (ada.write("lanedash", "Adaline", scoreFields("Adaline", ++score)).ok() &&
         std::chrono::steady_clock::now() - announced < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Fails both when the refusal came late and when the loop gave up after five seconds without
  // one.
  EXPECT_LT(std::chrono::steady_clock::now() - announced, std::chrono::seconds(1));
}

// Probe accounts placed around a hidden address would find its letters from where they rank.
TEST_P(ServerRulesTest, TheOrderingProbeOnPrivateFieldsIsRefused) {
  auto target = device("target");
  target->signUp("Target");
  ASSERT_TRUE(target->write("users", "Target", userFields("Target")).ok());
  auto probe = device("probe");
  probe->signUp("Probe");
  ASSERT_TRUE(probe->write("users", "Probe", userFields("Probe")).ok());
  // The refusal goes by the field's name: the score fields used here have no userid or
  // referencecode, yet ordering lanedash by them is refused as well.
  for (const char* collection : {"users", "lanedash"}) {
    for (const char* field : {"email", "userid", "referencecode"}) {
      const auto ordered = probe->query({.collection = collection, .orderByDescending = field});
      ASSERT_FALSE(ordered.ok()) << collection << " by " << field;
      EXPECT_NE(ordered.error->find("private"), std::string::npos) << *ordered.error;
    }
  }
  // The same request written by hand, without the client, shows that the server itself refuses it.
  const auto reply = route(cloud->service(),
                           Request{"POST", "/v1/queries", probe->auth().sessionToken().value_or(""),
                                   R"({"collection": "users", "orderByDescending": "email"})", "127.0.0.1"});
  EXPECT_EQ(reply.status, 403u);
  // Filtering by a private field would reveal its value just as ordering does, one guess at a
  // time.
  EXPECT_FALSE(probe->query({.collection = "users", .whereEqual = platform::Field{"userid", "x"}}).ok());
}

// A store made before nickname keys: its accounts keep their names, two that are the same name
// included, and their look-alikes are taken.
TEST_P(ServerRulesTest, AccountsOfAnEarlierStoreKeepTheirNamesAndReserveTheirLookAlikes) {
  // A folder of its own, because the fixture's server is already running on a store in the parent
  // folder.
  const auto earlier = folder.path() / "earlier";
  std::string skip;
  auto store = testing::makeStore(GetParam(), earlier, skip);
  ASSERT_TRUE(store);
  // A name an earlier version let its owner rename away from, with its documents left behind.
  ASSERT_TRUE(
      store->write("lanedash", "Renamed", scoreFields("Renamed", 5), [](auto*) { return std::nullopt; })
          .ok());
  // Closes the store before its tables are changed underneath it.
  store.reset();
  // Takes away the name keys and the reserved names, then adds accounts as they could exist
  // before: a1 and a2 hold the same name in different case, and a3 has none yet. The index goes
  // first because SQLite refuses to drop a column that is still indexed.
  const std::string legacy =
      "DROP INDEX account_name_key; ALTER TABLE accounts DROP COLUMN name_key; DROP TABLE reserved_names; "
      "INSERT INTO accounts (id, email, email_key, password_hash, display_name, created_at) VALUES "
      "('a1', 'vic@example.org', 'vic@example.org', 'x', 'Vic2lqh', 1), "
      "('a2', 'twin@example.org', 'twin@example.org', 'x', 'vic2lqh', 2), "
      "('a3', 'new@example.org', 'new@example.org', 'x', '', 3);";
  if (GetParam() == std::string("sqlite")) {
    platform::SqliteDatabase file(earlier / "cloud" / "cloud.db");
    ASSERT_TRUE(file.execute(legacy.c_str())) << file.error();
  } else {
    // PostgreSQL also records its schema version, so the tables that came later are dropped and
    // the versions from 2 on are deleted. Otherwise reopening would take the schema for current.
    // The connection closes at the end of this block, before the store is opened again.
    pqxx::connection connection(testing::storeAddress(GetParam(), earlier));
    pqxx::nontransaction(connection)
        .exec(legacy +
              "DROP TABLE reset_codes, bans, withheld_documents, audit, periods, standings, "
              "archived_documents, pending_runs, ranked_replays; "
              "DROP INDEX session_account; DELETE FROM schema_version WHERE version >= 2;");
  }
  // Reopening brings the old tables up to date; everything below checks what that made of the
  // accounts.
  store = testing::reopenStore(GetParam(), earlier);
  ASSERT_TRUE(store);
  ASSERT_FALSE(store->unavailable()) << *store->unavailable();
  EXPECT_EQ(store->accountById("a2").account->displayName, "vic2lqh");
  // Of the two accounts sharing this name, a1 is its holder, while a2 keeps its own spelling.
  EXPECT_EQ(store->nicknameHolder("VIC2LQH").holder, "Vic2lqh");
  EXPECT_EQ(store->renameAccount("a3", "V\u0131c2lqh"), "the nickname is taken");
  // No account has this name. It is reserved because of the lanedash document left under it.
  EXPECT_EQ(store->nicknameHolder("RENAMED").holder, "Renamed");
  EXPECT_EQ(store->renameAccount("a3", "renamed"), "the nickname is taken");
  EXPECT_EQ(store->renameAccount("a2", "vic2lqh"), std::nullopt) << "its own name again";
  // A free name still works for a3, so its two refusals were about the names asked for.
  EXPECT_EQ(store->renameAccount("a3", "Newcomer"), std::nullopt);
}

TEST_P(ServerRulesTest, MalformedRequestsAreRefusedWithAReason) {
  auto& service = cloud->service();
  struct Case {
    const char* method;
    const char* target;
    std::string body;
    unsigned status;
  };
  // No request carries a session, yet the malformed writes expect 400 and not the 403 a
  // well-formed one gets without a session: the form is checked before the sender. The brackets
  // are balanced, so only their nesting or shape is wrong; 1e400 exceeds a double, %2E%2E decodes
  // to "..", and "A%2" ends in the middle of an escape. A path without an id and an unsupported
  // method both give 404.
  const Case cases[] = {
      {"POST", "/v1/queries", "{not json", 400},
      {"POST", "/v1/queries", std::string(200, '[') + std::string(200, ']'), 400},
      {"POST", "/v1/queries", R"({"collection": 5})", 400},
      {"POST", "/v1/queries", R"({"collection": "users", "limit": -1})", 400},
      {"POST", "/v1/queries", R"({"collection": "users", "orderByDescending": "regtime"})", 400},
      {"PUT", "/v1/documents/lanedash/Ada", R"({"fields": [{"name": "score", "integer": 4294967296}]})", 400},
      {"PUT", "/v1/documents/lanedash/Ada", R"({"fields": [{"name": "score", "double": 1e400}]})", 400},
      {"PUT", "/v1/documents/lanedash/Ada", R"({"fields": [{"name": "score"}]})", 400},
      {"PUT", "/v1/documents/lanedash/%2E%2E", R"({"fields": []})", 400},
      {"PUT", "/v1/documents/lanedash/A%2", R"({"fields": []})", 400},
      {"PUT", "/v1/documents/lanedash", R"({"fields": []})", 404},
      {"GET", "/v1/accounts/me", "", 401},
      {"DELETE", "/v1/documents/lanedash/Ada", "", 404},
      {"POST", "/v1/accounts", R"({"email": ["a@b.org"], "password": "secret1"})", 400},
  };
  for (const auto& c : cases) {
    const auto reply = route(service, Request{c.method, c.target, "", c.body, "127.0.0.1"});
    EXPECT_EQ(reply.status, c.status) << c.method << " " << c.target << " " << c.body.substr(0, 60);
    // Every refusal, whatever its status, must carry a reason the client can show.
    EXPECT_TRUE(reply.body.contains("error")) << reply.body.dump();
  }
}

// Runs each test once per kind of store; a kind that cannot be used here is skipped in SetUp with
// its reason.
INSTANTIATE_TEST_SUITE_P(Stores, ServerRulesTest, ::testing::ValuesIn(testing::kStoreKinds));

}  // namespace
}  // namespace server
