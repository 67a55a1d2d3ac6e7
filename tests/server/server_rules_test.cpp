#include <gtest/gtest.h>

#include "platform/cloud/session_token.h"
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
  void SetUp() override {
    std::string skip;
    auto store = testing::makeStore(GetParam(), folder.path(), skip);
    if (!store) GTEST_SKIP() << skip;
    cloud = std::make_unique<ServedCloud>(std::move(store));
  }

  std::unique_ptr<Device> device(const std::string& name) {
    return std::make_unique<Device>(cloud->url(), folder.path() / name);
  }

  std::int32_t storedScore(Device& reader, const std::string& collection, const std::string& id) {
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
  std::unique_ptr<ServedCloud> cloud;
};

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

  const auto user = userFields("Adaline");
  const auto score = scoreFields("Adaline", 200);
  struct Case {
    const char* what;
    std::string collection;
    std::string id;
    Fields fields;
    const char* reason;
  };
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
  const auto before = everything(*bobby);
  for (const auto& c : cases) {
    const auto result = ada->write(c.collection, c.id, c.fields);
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_NE(result.error->find(c.reason), std::string::npos) << c.what << ": " << *result.error;
  }
  EXPECT_EQ(everything(*bobby), before);
}

TEST_P(ServerRulesTest, OthersSeeNoEmailAndLookUpNoOneElsesAddress) {
  auto bobby = device("bobby");
  bobby->signUp("Bobby");
  ASSERT_TRUE(bobby->write("users", "Bobby", userFields("Bobby")).ok());
  ASSERT_TRUE(bobby->write("lanedash", "Bobby", scoreFields("Bobby", 70)).ok());
  auto ada = device("adaline");
  ada->signUp("Adaline");
  ASSERT_TRUE(ada->write("lanedash", "Adaline", scoreFields("Adaline", 90)).ok());

  const auto ranking = ada->query({.collection = "lanedash", .orderByDescending = "score", .limit = 10});
  ASSERT_TRUE(ranking.ok()) << ranking.error.value_or("");
  ASSERT_EQ(ranking.documents.size(), 2u);
  EXPECT_EQ(ranking.documents[0].id, "Adaline");
  for (const auto& document : ranking.documents) {
    EXPECT_EQ(document.find("email"), nullptr) << document.id;
    EXPECT_NE(document.find("score"), nullptr) << document.id;
  }
  const auto taken = ada->query({.collection = "users", .whereEqual = platform::Field{"nickname", "Bobby"}});
  ASSERT_EQ(taken.documents.size(), 1u);
  EXPECT_EQ(taken.documents[0].find("email"), nullptr);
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
  ASSERT_FALSE(cloud->store().addSession(platform::sessionTokenHash(expired), adaId,
                                         platform::timestampNow() - std::chrono::seconds(1)));
  const auto put = [&](const std::string& bearer) {
    return cloud->service().write(bearer, "lanedash", "Adaline",
                                  {{"fields", platform::wire::toJson(scoreFields("Adaline", 10))}});
  };
  EXPECT_EQ(put(platform::newSessionToken()).status, 401u);
  EXPECT_EQ(put(expired).status, 401u);
  EXPECT_EQ(put(platform::sessionTokenHash(expired)).status, 401u);  // what the store keeps does not sign in
  EXPECT_EQ(put("").status, 403u);
  EXPECT_EQ(storedScore(*ada, "lanedash", "Adaline"), -1);

  // The device's own session still works, and outlives a restart of the device.
  ada.reset();
  auto again = device("ada");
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
  cloud.reset();
  TempFolder other;
  std::string skip;
  cloud = std::make_unique<ServedCloud>(testing::makeStore(GetParam(), other.path(), skip),
                                        ServedCloud::cheapOptions(), sameAddress);
  auto again = device("ada");
  EXPECT_FALSE(again->auth().currentAccount());
  EXPECT_TRUE(again->log.contains("no longer accepts this device's session"));
}

TEST_P(ServerRulesTest, MalformedRequestsAreRefusedWithAReason) {
  auto& service = cloud->service();
  struct Case {
    const char* method;
    const char* target;
    std::string body;
    unsigned status;
  };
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
    EXPECT_TRUE(reply.body.contains("error")) << reply.body.dump();
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerRulesTest, ::testing::ValuesIn(testing::kStoreKinds));

}  // namespace
}  // namespace server
