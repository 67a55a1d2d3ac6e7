#include <gtest/gtest.h>

#include "server/routes.h"
#include "server/session_token.h"
#include "tests/server/served_cloud.h"
#include "tests/server/store_kinds.h"

namespace server {
namespace {

using platform::Fields;
using testing::Device;
using testing::scoreFields;
using testing::ServedCloud;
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

  TempFolder folder;
  std::unique_ptr<ServedCloud> cloud;
};

TEST_P(ServerRulesTest, WritesAreJudgedByTheServerFromTheSession) {
  auto ada = device("ada");
  ada->signUp("Ada");
  auto bob = device("bob");
  bob->signUp("Bob");
  ASSERT_TRUE(ada->write("lanedash", "Ada", scoreFields("Ada", 50)).ok());

  struct Case {
    const char* collection;
    const char* id;
    Fields fields;
    const char* refusal;  // the start of the reason, or null when the write is allowed
  };
  const Case cases[] = {
      {"users", "Ada", scoreFields("Ada", 1), nullptr},
      {"skyhoop", "Ada", scoreFields("Ada", 10), nullptr},
      {"lanedash", "Ada", scoreFields("Ada", 50), nullptr},  // an equal score is not lower
      {"users", "Bob", scoreFields("Bob", 1), "permission denied"},
      {"skyhoop", "Bob", scoreFields("Bob", 10), "permission denied"},
      {"users", "ada", scoreFields("ada", 1), "permission denied"},
      {"forceupdate", "current", {{"version", "9.9"}}, "permission denied"},
      {"remainingtime", "current", {{"year", 2099}}, "permission denied"},
      {"anything", "Ada", scoreFields("Ada", 1), "permission denied"},
      {"lanedash", "Ada", scoreFields("Ada", 49), "refused: score 49 is lower"},
      {"lanedash", "Ada", {{"nickname", "Ada"}, {"score", "999"}}, "refused"},
      {"lanedash", "..", scoreFields("Ada", 60), "write refused"},
      {"lanedash", "Ada/x", scoreFields("Ada", 60), "write refused"},
      {"lanedash", "Ada", {{"score", 60}, {"score", 70}}, "write refused"},
  };
  for (const auto& c : cases) {
    const auto result = ada->write(c.collection, c.id, c.fields);
    EXPECT_EQ(result.ok(), c.refusal == nullptr)
        << c.collection << "/" << c.id << ": " << result.error.value_or("");
    if (c.refusal && result.error) {
      EXPECT_EQ(result.error->rfind(c.refusal, 0), 0u) << *result.error;
    }
  }
  EXPECT_EQ(storedScore(*bob, "lanedash", "Ada"), 50);
  EXPECT_EQ(storedScore(*bob, "skyhoop", "Bob"), -1);
  EXPECT_TRUE(bob->query({.collection = "forceupdate"}).documents.empty());
}

TEST_P(ServerRulesTest, ForgedExpiredAndMissingSessionsWriteNothing) {
  auto ada = device("ada");
  ada->signUp("Ada");
  const auto adaId = ada->auth().currentAccount()->id;

  // A session the server never issued, one that has expired, and none at all.
  const auto expired = newSessionToken();
  ASSERT_FALSE(cloud->store().addSession(sessionTokenHash(expired), adaId,
                                         platform::timestampNow() - std::chrono::seconds(1)));
  const auto put = [&](const std::string& bearer) {
    return cloud->service().write(bearer, "lanedash", "Ada",
                                  {{"fields", platform::wire::toJson(scoreFields("Ada", 10))}});
  };
  EXPECT_EQ(put(newSessionToken()).status, 401u);
  EXPECT_EQ(put(expired).status, 401u);
  EXPECT_EQ(put(sessionTokenHash(expired)).status, 401u);  // what the store keeps does not sign in
  EXPECT_EQ(put("").status, 403u);
  EXPECT_EQ(storedScore(*ada, "lanedash", "Ada"), -1);

  // The device's own session still works, and outlives a restart of the device.
  ada.reset();
  auto again = device("ada");
  ASSERT_TRUE(again->auth().currentAccount());
  EXPECT_TRUE(again->write("lanedash", "Ada", scoreFields("Ada", 10)).ok());
}

TEST_P(ServerRulesTest, ADeviceWhoseSessionTheServerRefusesIsSignedOut) {
  auto ada = device("ada");
  ada->signUp("Ada");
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
      {"POST", "/v1/queries", R"({"collection": "users", "orderByDescending": "userid"})", 400},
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
