// The competition ranks only what the server played again: a score a device writes is kept as
// its claim, and its run, sent on its own, ranks it once the verifier reproduces it.

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <fstream>
#include <iterator>

#include "platform/cloud/run_verifier.h"
#include "platform/cloud/store_rules.h"
#include "tests/server/run_hubcloud.h"
#include "tests/server/served_cloud.h"
#include "tests/server/store_kinds.h"

namespace server {
namespace {

using namespace std::chrono_literals;
using boost::beast::http::verb;
using platform::wire::Json;
using testing::Device;
using testing::httpGet;
using testing::httpSend;
using testing::scoreFields;
using testing::sendRun;
using testing::ServedCloud;
using testing_support::fakeRun;
using testing_support::FakeRunVerifier;

Json bodyOf(const testing::HttpAnswer& answer) {
  return platform::wire::parse(answer.body).value_or(Json{});
}

class VerifiedRunsTest : public ::testing::TestWithParam<const char*> {
 protected:
  std::unique_ptr<ServedCloud> serve(ServiceOptions options = ServedCloud::cheapOptions()) {
    std::string skip;
    auto store = opened ? testing::reopenStore(GetParam(), folder.path())
                        : testing::makeStore(GetParam(), folder.path(), skip);
    if (!store) return nullptr;
    opened = true;
    return std::make_unique<ServedCloud>(std::move(store), options);
  }
  std::unique_ptr<Device> device(ServedCloud& cloud, const std::string& nickname) {
    auto made = std::make_unique<Device>(cloud.url(), folder.path() / nickname);
    made->signUp(nickname);
    return made;
  }
  // The top ten of the game as nickname:score, best first.
  static std::vector<std::string> topTen(Device& reader, const std::string& game = "lanedash") {
    std::vector<std::string> ranked;
    for (const auto& document :
         reader.query({.collection = game, .orderByDescending = "score", .limit = 10}).documents) {
      const auto* score = std::get_if<std::int32_t>(document.find("score"));
      ranked.push_back(document.id + ":" + (score ? std::to_string(*score) : "?"));
    }
    return ranked;
  }
  // The top ten once it is `expected`, or as it is after two seconds.
  static std::vector<std::string> eventually(Device& reader, const std::vector<std::string>& expected) {
    const auto until = std::chrono::steady_clock::now() + 2s;
    auto ranked = topTen(reader);
    while (ranked != expected && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(20ms);
      ranked = topTen(reader);
    }
    return ranked;
  }

  // Waits (two seconds at most) until the server has no run left to play.
  static void settled(ServedCloud& cloud) {
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (cloud.service().telemetry().metrics().render().find("hubcloud_runs_pending 0\n") ==
               std::string::npos &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(10ms);
  }

  testing_support::TempFolder folder;
  bool opened = false;
};

TEST_P(VerifiedRunsTest, AClaimIsRankedOnlyOnceItsRunIsVerifiedAndTheRankedRunCanBeWatched) {
  auto cloud = serve();
  if (!cloud) GTEST_SKIP() << "no " << GetParam() << " store here";
  auto ayla = device(*cloud, "Ayla");
  auto bora = device(*cloud, "Bora");

  // The app's score documents are answered as kept claims, and rank nothing by themselves: a
  // hand-made best without a run never reaches the top ten.
  const auto claim = httpSend(cloud->port(), verb::put, "/v1/documents/lanedash/Ayla",
                              Json{{"fields", platform::wire::toJson(scoreFields("Ayla", 700))}}.dump(),
                              ayla->bearer(), "application/json");
  ASSERT_EQ(claim.status, 200u) << claim.body;
  EXPECT_EQ(bodyOf(claim), (Json{{"id", "Ayla"}, {"pending", true}}));
  ASSERT_TRUE(bora->write("lanedash", "Bora", scoreFields("Bora", 800)).ok());
  EXPECT_EQ(topTen(*ayla), std::vector<std::string>{});
  EXPECT_EQ(httpGet(cloud->port(), "/v1/runs/lanedash/Ayla").status, 404u);

  // The run ranks the score it reaches, with its own play time, and is kept to be watched.
  const auto run = fakeRun("lanedash", 650, 95);
  const auto sent = sendRun(cloud->port(), *ayla, "lanedash", "Ayla", run);
  ASSERT_EQ(sent.status, 200u) << sent.body;
  EXPECT_EQ(bodyOf(sent), (Json{{"id", "Ayla"}, {"state", "verified"}, {"score", 650}}));
  EXPECT_EQ(topTen(*bora), std::vector<std::string>{"Ayla:650"});
  const auto ranked = cloud->store().get("lanedash", "Ayla");
  ASSERT_EQ(ranked.documents.size(), 1u);
  EXPECT_EQ(ranked.documents[0].fields,
            (platform::Fields{
                {"nickname", "Ayla"}, {"email", "Ayla@example.org"}, {"score", 650}, {"gametime", 95}}));
  const auto watched = httpGet(cloud->port(), "/v1/runs/lanedash/Ayla");  // no session needed
  EXPECT_EQ(watched.status, 200u);
  EXPECT_EQ(watched.contentType, "application/octet-stream");
  EXPECT_EQ(watched.body, run);

  // A verified run below the ranked score lowers nothing, and the ranked run stays the one watched.
  const auto lower = sendRun(cloud->port(), *ayla, "lanedash", "Ayla", fakeRun("lanedash", 300));
  EXPECT_EQ(bodyOf(lower)["state"], "verified") << lower.body;
  EXPECT_EQ(topTen(*bora), std::vector<std::string>{"Ayla:650"});
  EXPECT_EQ(httpGet(cloud->port(), "/v1/runs/lanedash/Ayla").body, run);

  // The operator fetches it from the store.
  const auto file = folder.path() / "ayla.run";
  const auto written = testing::runHubcloud(testing::storeAddress(GetParam(), folder.path()),
                                            "replay lanedash Ayla --out " + file.string());
  EXPECT_NE(written.find("wrote the ranked run of Ayla in lanedash"), std::string::npos) << written;
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), run);
}

TEST_P(VerifiedRunsTest, ARunThatDoesNotReproduceIsRefusedWithItsReasonLoggedAndRanksNothing) {
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(1000);
  auto options = ServedCloud::cheapOptions();
  options.telemetry = std::make_shared<Telemetry>(sinkLog(sink));
  auto cloud = serve(options);
  if (!cloud) GTEST_SKIP() << "no " << GetParam() << " store here";
  auto ayla = device(*cloud, "Ayla");
  const struct {
    const char* what;
    std::string run;
    unsigned status;
    const char* reason;
  } cases[] = {
      {"a changed run", fakeRun("lanedash", 500, 600, "bad"), 422u, "ends at another score"},
      {"another app version", fakeRun("lanedash", 500, 600, "version"), 409u,
       "test-0, this server verifies test-1"},
      {"a run of another game", fakeRun("skyhoop", 500), 422u, "the run is of skyhoop, not of lanedash"},
      {"no run at all", "\x01\x02 not a run", 422u, "cannot be read"},
  };
  for (const auto& c : cases) {
    const auto sent = sendRun(cloud->port(), *ayla, "lanedash", "Ayla", c.run);
    EXPECT_EQ(sent.status, c.status) << c.what << ": " << sent.body;
    const auto body = bodyOf(sent);
    EXPECT_EQ(body["state"], "refused") << c.what;
    EXPECT_NE(body.value("reason", "").find(c.reason), std::string::npos) << c.what << ": " << sent.body;
    EXPECT_TRUE(body.contains("error")) << c.what;
    bool logged = false;
    for (const auto& line : sink->last_formatted())
      logged =
          logged || (line.find("warning") != std::string::npos && line.find(c.reason) != std::string::npos &&
                     line.find("run of Ayla in lanedash refused") != std::string::npos);
    EXPECT_TRUE(logged) << c.what;
  }
  EXPECT_EQ(topTen(*ayla), std::vector<std::string>{});
  EXPECT_EQ(httpGet(cloud->port(), "/v1/runs/lanedash/Ayla").status, 404u);
  ASSERT_TRUE(testing::rankScore(cloud->port(), *ayla, "lanedash", "Ayla", 10));
  const auto metrics = cloud->service().telemetry().metrics().render();
  EXPECT_NE(metrics.find("hubcloud_runs_total{outcome=\"refused\"} 4"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("hubcloud_runs_total{outcome=\"verified\"} 1"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("hubcloud_runs_pending 0"), std::string::npos) << metrics;
}

// What is refused before anything is kept, and the internal collection of claims, which no
// client request reaches however its name is written.
TEST_P(VerifiedRunsTest, RunsAreSentOnlyByTheirOwnPlayerWithinTheirSizeAndClaimsCannotBeAddressed) {
  auto cloud = serve();
  if (!cloud) GTEST_SKIP() << "no " << GetParam() << " store here";
  auto ayla = device(*cloud, "Ayla");
  const auto port = cloud->port();
  const auto put = [&](const std::string& target, std::string body, const std::string& bearer) {
    return httpSend(port, verb::put, target, std::move(body), bearer).status;
  };
  const auto run = fakeRun("lanedash", 100);
  const struct {
    const char* what;
    unsigned status;
    unsigned expected;
  } cases[] = {
      {"someone else's nickname", put("/v1/runs/lanedash/Bora", run, ayla->bearer()), 403u},
      {"no session", put("/v1/runs/lanedash/Ayla", run, ""), 401u},
      {"not a score collection", put("/v1/runs/users/Ayla", run, ayla->bearer()), 404u},
      {"more than a run may be",
       put("/v1/runs/lanedash/Ayla", std::string(platform::kMaxReplayBytes + 1, 'x'), ayla->bearer()), 413u},
      // As large as a run may be, far above any other request's limit: taken, and judged.
      {"the largest run",
       put("/v1/runs/lanedash/Ayla", std::string(platform::kMaxReplayBytes, 'x'), ayla->bearer()), 422u},
      {"a claim written by its path",
       put("/v1/documents/claims%2Flanedash/Ayla",
           Json{{"fields", platform::wire::toJson(scoreFields("Ayla", 5))}}.dump(), ayla->bearer()),
       400u},
      {"a claim read by its path",
       httpGet(port, "/v1/documents/claims%2Flanedash/Ayla", ayla->bearer()).status, 400u},
      {"a claim queried",
       httpSend(port, verb::post, "/v1/queries", R"({"collection":"claims/lanedash","limit":10})",
                ayla->bearer(), "application/json")
           .status,
       400u},
  };
  for (const auto& c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
  EXPECT_EQ(topTen(*ayla), std::vector<std::string>{});
}

// A run kept while no verifier runs stays pending, and is verified when the server starts again
// with one; a period closed meanwhile drops the runs of the period before.
TEST_P(VerifiedRunsTest, PendingRunsAreVerifiedAfterARestartUnlessAPeriodClosedMeanwhile) {
  auto options = ServedCloud::cheapOptions();
  options.runVerifier = nullptr;
  auto cloud = serve(options);
  if (!cloud) GTEST_SKIP() << "no " << GetParam() << " store here";
  auto ayla = device(*cloud, "Ayla");
  auto bora = device(*cloud, "Bora");
  const auto pending = sendRun(cloud->port(), *ayla, "lanedash", "Ayla", fakeRun("lanedash", 120));
  EXPECT_EQ(bodyOf(pending), (Json{{"id", "Ayla"}, {"state", "pending"}})) << pending.body;
  EXPECT_EQ(topTen(*ayla), std::vector<std::string>{});
  ayla.reset();
  bora.reset();
  cloud.reset();

  cloud = serve();
  Device reader(cloud->url(), folder.path() / "reader");
  EXPECT_EQ(eventually(reader, {"Ayla:120"}), std::vector<std::string>{"Ayla:120"});
  // The ranked score shows a moment before its run is kept to watch.
  settled(*cloud);
  EXPECT_EQ(httpGet(cloud->port(), "/v1/runs/lanedash/Ayla").body, fakeRun("lanedash", 120));

  cloud.reset();
  cloud = serve(options);
  bora = std::make_unique<Device>(cloud->url(), folder.path() / "Bora");
  ASSERT_TRUE(bora->signIn("Bora@example.org", "secret1").ok());
  EXPECT_EQ(bodyOf(sendRun(cloud->port(), *bora, "lanedash", "Bora", fakeRun("lanedash", 80)))["state"],
            "pending");
  const auto closed = cloud->store().closePeriod({platform::localNow(), false, "operator"});
  ASSERT_TRUE(closed.closed) << closed.error.value_or("not closed");
  EXPECT_TRUE(cloud->store().pendingRuns().runs.empty());
  EXPECT_EQ(httpGet(cloud->port(), "/v1/runs/lanedash/Ayla").status, 404u);
}

// A verifier that cannot play runs now (its own means failed) refuses none: the run stays pending,
// the failure is logged as an error, and the run is played at the next start.
TEST_P(VerifiedRunsTest, ARunTheVerifierCouldNotPlayStaysPendingUntilTheNextStart) {
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(1000);
  auto verifier = std::make_shared<FakeRunVerifier>();
  verifier->breakDown(true);
  auto options = ServedCloud::cheapOptions();
  options.runVerifier = verifier;
  options.telemetry = std::make_shared<Telemetry>(sinkLog(sink));
  auto cloud = serve(options);
  if (!cloud) GTEST_SKIP() << "no " << GetParam() << " store here";
  auto ayla = device(*cloud, "Ayla");
  const auto sent = sendRun(cloud->port(), *ayla, "lanedash", "Ayla", fakeRun("lanedash", 150));
  EXPECT_EQ(sent.status, 200u) << sent.body;
  EXPECT_EQ(bodyOf(sent), (Json{{"id", "Ayla"}, {"state", "pending"}})) << sent.body;
  EXPECT_EQ(cloud->store().pendingRuns().runs.size(), 1u);
  bool logged = false;
  for (const auto& line : sink->last_formatted())
    logged = logged || (line.find("error") != std::string::npos &&
                        line.find("no throwaway folder") != std::string::npos);
  EXPECT_TRUE(logged);
  EXPECT_EQ(topTen(*ayla), std::vector<std::string>{});
  ayla.reset();
  cloud.reset();

  cloud = serve();
  Device reader(cloud->url(), folder.path() / "reader");
  EXPECT_EQ(eventually(reader, {"Ayla:150"}), std::vector<std::string>{"Ayla:150"});
}

// A newer run sent while an older one is being played is the one that counts, even when the
// older reaches more.
TEST_P(VerifiedRunsTest, ANewerRunSentWhileAnOlderIsBeingPlayedWins) {
  auto verifier = std::make_shared<FakeRunVerifier>();
  auto options = ServedCloud::cheapOptions();
  options.runVerifier = verifier;
  options.runVerdictWait = 300ms;
  auto cloud = serve(options);
  if (!cloud) GTEST_SKIP() << "no " << GetParam() << " store here";
  auto ayla = device(*cloud, "Ayla");
  testing::HttpAnswer older;
  std::thread sender(
      [&] { older = sendRun(cloud->port(), *ayla, "lanedash", "Ayla", fakeRun("lanedash", 900) + " hold"); });
  verifier->waitForHeld();
  const auto newer = sendRun(cloud->port(), *ayla, "lanedash", "Ayla", fakeRun("lanedash", 400));
  EXPECT_EQ(bodyOf(newer)["state"], "verified") << newer.body;
  sender.join();
  EXPECT_EQ(bodyOf(older)["state"], "pending") << older.body;  // its time was up while it was held
  verifier->release();
  settled(*cloud);
  EXPECT_EQ(topTen(*ayla), std::vector<std::string>{"Ayla:400"});
  EXPECT_EQ(httpGet(cloud->port(), "/v1/runs/lanedash/Ayla").body, fakeRun("lanedash", 400));
}

INSTANTIATE_TEST_SUITE_P(Stores, VerifiedRunsTest, ::testing::ValuesIn(testing::kStoreKinds));

}  // namespace
}  // namespace server
