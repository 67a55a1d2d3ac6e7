// What the operator sees of a running server: its log lines, its metrics and its health.

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <pqxx/pqxx>
#include <regex>

#include "platform/sqlite/sqlite_database.h"
#include "tests/server/http_get.h"
#include "tests/server/served_cloud.h"
#include "tests/server/store_kinds.h"

namespace server {
namespace {

using testing::Device;
using testing::httpGet;
using testing::scoreFields;
using testing::ServedCloud;

constexpr const char* kToken = "scrape-token-7f3a";

// The samples of a scrape, by series ("name{labels}"), once the whole text has been checked against
// the Prometheus text format: comment lines, a TYPE before a family's samples, well-formed names,
// labels and values, and histograms whose buckets only grow and end in +Inf equal to the count.
std::map<std::string, double> parseScrape(const std::string& text) {
  static const std::regex kComment(R"(# (HELP|TYPE) ([a-zA-Z_:][a-zA-Z0-9_:]*) (.*))");
  static const std::regex kSample(
      R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\]|\\.)*"(?:,[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\]|\\.)*")*\})? ([^ ]+))");
  static const std::regex kTypes("counter|gauge|histogram|summary|untyped");
  std::map<std::string, std::string> types;
  std::map<std::string, double> samples;
  std::map<std::string, double> lastBucket;  // by histogram series without "le"
  EXPECT_TRUE(text.empty() || text.back() == '\n');
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch match;
    if (std::regex_match(line, match, kComment)) {
      if (match[1] == "TYPE") {
        EXPECT_TRUE(std::regex_match(match[3].str(), kTypes)) << line;
        EXPECT_FALSE(types.contains(match[2])) << "a second TYPE: " << line;
        types[match[2]] = match[3];
      }
      continue;
    }
    if (!std::regex_match(line, match, kSample)) {
      ADD_FAILURE() << "not a sample: " << line;
      continue;
    }
    const std::string name = match[1];
    const std::string labels = match[2];
    std::string family = name;
    for (const char* suffix : {"_bucket", "_sum", "_count"}) {
      const auto base = name.substr(0, name.size() - std::min(name.size(), std::strlen(suffix)));
      if (name.ends_with(suffix) && types.contains(base) && types[base] == "histogram") family = base;
    }
    EXPECT_TRUE(types.contains(family)) << "no TYPE before " << line;
    const auto valueText = match[3].str();
    double value = 0;
    if (valueText == "+Inf") {
      value = std::numeric_limits<double>::infinity();
    } else {
      std::size_t used = 0;
      value = std::stod(valueText, &used);
      EXPECT_EQ(used, valueText.size()) << line;
    }
    EXPECT_FALSE(samples.contains(name + labels)) << "a second sample: " << line;
    samples[name + labels] = value;
    if (family != name && name.ends_with("_bucket")) {
      const auto series = std::regex_replace(labels, std::regex(R"(,?le="[^"]*")"), "");
      EXPECT_GE(value, lastBucket[family + series]) << "buckets must only grow: " << line;
      lastBucket[family + series] = value;
    }
  }
  for (const auto& [series, value] : lastBucket) {
    const auto open = series.find('{');
    const auto name =
        series.substr(0, open) + "_count" + (open == std::string::npos ? "" : series.substr(open));
    const auto braces = name.ends_with("{}") ? name.substr(0, name.size() - 2) : name;
    EXPECT_EQ(samples[braces], value) << "the +Inf bucket of " << series << " is not its count";
  }
  return samples;
}

// The lines a test's server logs, kept in memory.
struct CapturedLog {
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink =
      std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(1000);

  std::vector<std::string> linesWith(const std::string& text) const {
    std::vector<std::string> found;
    for (auto& line : sink->last_formatted()) {
      if (line.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
  }
  std::string all() const {
    std::string text;
    for (auto& line : sink->last_formatted()) text += line;
    return text;
  }
};

ServiceOptions observedBy(std::shared_ptr<Telemetry> telemetry) {
  auto options = ServedCloud::cheapOptions();
  options.telemetry = std::move(telemetry);
  return options;
}

class OperationsTest : public ::testing::TestWithParam<const char*> {
 protected:
  std::unique_ptr<Store> freshStore() {
    std::string skip;
    auto store = testing::makeStore(GetParam(), folder.path(), skip);
    if (!store) skip_ = skip;
    return store;
  }

  // Breaks the store under the server: its documents are gone, so every read of one fails.
  void breakStore() {
    if (std::string(GetParam()) == "sqlite") {
      platform::SqliteDatabase database(folder.path() / "cloud" / "cloud.db");
      ASSERT_TRUE(database.execute("DROP TABLE documents"));
    } else {
      pqxx::connection connection(testing::storeAddress(GetParam(), folder.path()));
      pqxx::nontransaction(connection).exec("DROP TABLE documents CASCADE");
    }
  }

  testing_support::TempFolder folder;
  std::string skip_;
};

TEST_P(OperationsTest, AScrapeParsesAndItsCountersMoveWithTheRequests) {
  auto store = freshStore();
  if (!store) GTEST_SKIP() << skip_;
  auto telemetry = std::make_shared<Telemetry>(quietLog(), TelemetryOptions{false, kToken});
  ServedCloud cloud(std::move(store), observedBy(telemetry));

  const auto before = httpGet(cloud.port(), "/metrics", kToken);
  ASSERT_EQ(before.status, 200u) << before.body;
  EXPECT_TRUE(before.contentType.starts_with("text/plain; version=0.0.4")) << before.contentType;
  auto first = parseScrape(before.body);

  Device device(cloud.url(), folder.path() / "device");
  device.signUp("Ayla");
  for (std::int32_t score : {10, 20, 30})
    ASSERT_TRUE(device.write("lanedash", "Ayla", scoreFields("Ayla", score)).ok());
  EXPECT_FALSE(device.write("forceupdate", "current", {{"version", std::string("9")}}).ok());
  EXPECT_FALSE(device.signIn("Ayla@example.org", "wrong-password").ok());

  const auto after = parseScrape(httpGet(cloud.port(), "/metrics", kToken).body);
  const auto moved = [&](const std::string& series) { return after.at(series) - first[series]; };
  EXPECT_EQ(moved(R"(hubcloud_requests_total{route="PUT /v1/documents",status="200"})"), 3);
  EXPECT_EQ(moved(R"(hubcloud_requests_total{route="PUT /v1/documents",status="403"})"), 1);
  EXPECT_EQ(moved(R"(hubcloud_requests_total{route="POST /v1/accounts",status="200"})"), 1);
  EXPECT_EQ(moved(R"(hubcloud_request_duration_seconds_count{route="PUT /v1/documents"})"), 4);
  EXPECT_EQ(moved(R"(hubcloud_writes_total{outcome="accepted"})"), 3);
  EXPECT_EQ(moved(R"(hubcloud_writes_total{outcome="refused"})"), 1);
  EXPECT_EQ(moved(R"(hubcloud_refusals_total{reason="forbidden"})"), 1);
  EXPECT_EQ(moved(R"(hubcloud_refusals_total{reason="wrong_password"})"), 1);
  EXPECT_EQ(moved(R"(hubcloud_sign_ins_total{outcome="refused"})"), 1);
  EXPECT_GE(after.at("hubcloud_open_connections"), 1);
  EXPECT_GE(moved("hubcloud_store_commit_size_count"), 1);  // PostgreSQL may commit the three together
  EXPECT_EQ(after.at("hubcloud_store_queued_writes"), 0);
}

TEST_P(OperationsTest, TheMetricsAreTheOperatorsOnly) {
  auto store = freshStore();
  if (!store) GTEST_SKIP() << skip_;
  ServedCloud withToken(std::move(store),
                        observedBy(std::make_shared<Telemetry>(quietLog(), TelemetryOptions{false, kToken})));
  EXPECT_EQ(httpGet(withToken.port(), "/metrics").status, 401u);
  EXPECT_EQ(httpGet(withToken.port(), "/metrics", "scrape-token-7f3b").status, 401u);
  EXPECT_EQ(httpGet(withToken.port(), "/metrics", "scrape").status, 401u);
  ServedCloud withoutToken(testing::reopenStore(GetParam(), folder.path()));
  EXPECT_EQ(httpGet(withoutToken.port(), "/metrics", kToken).status, 404u);
}

// A refused write and a refused sign-in each leave one warning with the reason and never the
// password or the e-mail address; a store that fails under the server leaves one error with its
// cause, and the health route says so.
TEST_P(OperationsTest, RefusalsAndFailuresEachLeaveOneLineOfTheirLevel) {
  auto store = freshStore();
  if (!store) GTEST_SKIP() << skip_;
  CapturedLog captured;
  ServedCloud cloud(std::move(store), observedBy(std::make_shared<Telemetry>(sinkLog(captured.sink))));
  EXPECT_EQ(httpGet(cloud.port(), "/healthz").status, 200u);

  Device device(cloud.url(), folder.path() / "device");
  device.signUp("Ayla");
  EXPECT_FALSE(device.write("forceupdate", "current", {{"version", std::string("9")}}).ok());
  auto refusedWrites = captured.linesWith("PUT /v1/documents/forceupdate/current");
  ASSERT_EQ(refusedWrites.size(), 1u) << captured.all();
  EXPECT_NE(refusedWrites[0].find(" warning "), std::string::npos) << refusedWrites[0];
  EXPECT_NE(refusedWrites[0].find("refused (403 forbidden)"), std::string::npos) << refusedWrites[0];

  EXPECT_FALSE(device.signIn("Ayla@example.org", "hunter22").ok());
  const auto refusedSignIns = captured.linesWith("POST /v1/sessions");
  ASSERT_EQ(refusedSignIns.size(), 1u) << captured.all();
  EXPECT_NE(refusedSignIns[0].find(" warning "), std::string::npos) << refusedSignIns[0];
  EXPECT_NE(refusedSignIns[0].find("the password is wrong"), std::string::npos) << refusedSignIns[0];

  breakStore();
  const auto health = httpGet(cloud.port(), "/healthz");
  EXPECT_EQ(health.status, 503u) << health.body;
  const auto failures = captured.linesWith("GET /healthz");
  ASSERT_EQ(failures.size(), 1u) << captured.all();
  EXPECT_NE(failures[0].find(" error "), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find("documents"), std::string::npos) << "the cause is missing: " << failures[0];

  const auto everything = captured.all();
  for (const char* secret : {"hunter22", "secret1", "Ayla@example.org", "example.org"})
    EXPECT_EQ(everything.find(secret), std::string::npos) << secret << " is in the log:\n" << everything;
}

TEST_P(OperationsTest, TheAccessLogHasALineARequestWhenAskedFor) {
  auto store = freshStore();
  if (!store) GTEST_SKIP() << skip_;
  CapturedLog captured;
  ServedCloud cloud(std::move(store), observedBy(std::make_shared<Telemetry>(sinkLog(captured.sink),
                                                                             TelemetryOptions{true, {}})));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(httpGet(cloud.port(), "/v1/health").status, 200u);
  const auto lines = captured.linesWith("access 127.0.0.1 \"GET /v1/health\" 200");
  EXPECT_EQ(lines.size(), 3u) << captured.all();
}

INSTANTIATE_TEST_SUITE_P(Stores, OperationsTest, ::testing::ValuesIn(testing::kStoreKinds));

}  // namespace
}  // namespace server
