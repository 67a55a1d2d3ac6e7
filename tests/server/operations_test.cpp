// What the operator sees of a running server: its log lines, its metrics and its health.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <cctype>
#include <pqxx/pqxx>
#include <set>

#include "platform/sqlite/sqlite_database.h"
#include "server/load_driver.h"
#include "server/simulated_device.h"
#include "tests/server/http_get.h"
#include "tests/server/served_cloud.h"
#include "tests/server/store_kinds.h"

namespace server {
namespace {

using testing::Device;
using testing::httpGet;
using testing::scoreFields;
using testing::ServedCloud;

// Given to the server as its metrics token and sent by httpGet when a test scrapes.
constexpr const char* kToken = "scrape-token-7f3a";

// A metric or label name's length at `at` (0: none there): [a-zA-Z_:][a-zA-Z0-9_:]*, without ':'
// for a label.
std::size_t nameLength(std::string_view line, std::size_t at, bool label) {
  // A digit is allowed anywhere but in first place, so "1x" has length 0. With label set, "a:b"
  // stops at the colon and has length 1. The cast matters because isalpha and isdigit are
  // undefined for negative char values.
  const auto allowed = [label](char c, bool first) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || (!label && c == ':') ||
           (!first && std::isdigit(static_cast<unsigned char>(c)));
  };
  std::size_t length = 0;
  while (at + length < line.size() && allowed(line[at + length], length == 0)) ++length;
  return length;
}

// The labels "{a="x",b="y"}" at `at`, as written; their end in `end`. False when they are malformed.
bool readLabels(std::string_view line, std::size_t at, std::size_t& end) {
  // A sample without labels is well formed: nothing is consumed and end stays at the start.
  if (at >= line.size() || line[at] != '{') {
    end = at;
    return true;
  }
  // Each turn reads one name="value" pair, and the loop is left only through a return.
  for (++at;;) {
    const auto name = nameLength(line, at, true);
    // In {a=b} the name has length 1 and is followed by =b instead of =", so it is refused. Empty
    // braces and a trailing comma are refused too, since a name must follow.
    if (name == 0 || line.substr(at + name, 2) != "=\"") return false;
    // Moves past the name, the equals sign and the opening quote. The loop after it steps two
    // characters at a backslash, so an escaped quote does not end the value.
    at += name + 2;
    while (at < line.size() && line[at] != '"') at += line[at] == '\\' ? 2 : 1;
    // At least, not equal: a backslash as the last character carries the position beyond the end.
    if (at >= line.size()) return false;
    ++at;
    if (at < line.size() && line[at] == ',') {
      ++at;
      continue;
    }
    if (at >= line.size() || line[at] != '}') return false;
    // One past the closing brace, where parseScrape expects the space before the value.
    end = at + 1;
    return true;
  }
}

// The le="..." label taken out of a bucket's labels.
std::string withoutLe(const std::string& labels) {
  // Buckets of one histogram differ only in this label, so without it they share one key. For
  // example {r="a",le="1"} becomes {r="a"}, and {le="1"} becomes an empty string.
  const auto at = labels.find("le=\"");
  if (at == std::string::npos) return labels;
  // The value starts four characters on, after le=", and the cut includes its closing quote.
  const auto end = labels.find('"', at + 4) + 1;
  auto rest = labels.substr(0, at) + labels.substr(end);
  // Cutting the label can leave a comma beside a brace. In ",}" the comma is the first character,
  // in "{,"  the second, hence the offset of 0 or 1.
  for (const auto* junk : {",}", "{,"}) {
    if (const auto where = rest.find(junk); where != std::string::npos)
      rest.erase(where + (junk[0] == ',' ? 0 : 1), 1);
  }
  // Empty braces are dropped so that the key matches a series written without labels, such as
  // h_count.
  return rest == "{}" ? "" : rest;
}

// The samples of a scrape, by series ("name{labels}"), once the whole text has been checked against
// the Prometheus text format: comment lines, a TYPE before a family's samples, well-formed names,
// labels and values, and histograms whose buckets only grow and end in +Inf equal to the count.
std::map<std::string, double> parseScrape(const std::string& text) {
  // Problems are reported with non-fatal checks, because a function that returns a value cannot
  // use ASSERT. Reading therefore goes on after a bad line, and a single scrape can report
  // several.
  const std::set<std::string> kTypes = {"counter", "gauge", "histogram", "summary", "untyped"};
  std::map<std::string, std::string> types;
  std::map<std::string, double> samples;
  std::map<std::string, double> lastBucket;  // by histogram series without "le"
  EXPECT_TRUE(text.empty() || text.back() == '\n');
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.starts_with("# HELP ") || line.starts_with("# TYPE ")) {
      // Both prefixes are seven characters long, so the name starts at 7. In "# TYPE x counter" it
      // has length 1, the space is at 8 and the type starts at 9.
      const auto name = nameLength(line, 7, false);
      EXPECT_TRUE(name > 0 && line.size() > 7 + name && line[7 + name] == ' ') << line;
      if (line.starts_with("# TYPE ")) {
        const auto family = line.substr(7, name);
        EXPECT_TRUE(kTypes.contains(line.substr(8 + name))) << line;
        EXPECT_FALSE(types.contains(family)) << "a second TYPE: " << line;
        // Only TYPE lines are remembered; a HELP line does not declare its family.
        types[family] = line.substr(8 + name);
      }
      continue;
    }
    const auto nameEnd = nameLength(line, 0, false);
    std::size_t labelsEnd = 0;
    // The order matters: labelsEnd is meaningful only after readLabels has succeeded, and its
    // range is checked before it is used as an index. Blank lines and other comments end here as
    // well, because they do not start with a name.
    if (nameEnd == 0 || !readLabels(line, nameEnd, labelsEnd) || labelsEnd >= line.size() ||
        line[labelsEnd] != ' ') {
      ADD_FAILURE() << "not a sample: " << line;
      continue;
    }
    const auto name = line.substr(0, nameEnd);
    const auto labels = line.substr(nameEnd, labelsEnd - nameEnd);
    // A histogram h is declared once but sampled as h_bucket, h_sum and h_count, so the suffix is
    // removed to find its TYPE. This is done only if the base is a declared histogram: a counter
    // whose own name ends in _count keeps it.
    std::string family = name;
    for (const std::string suffix : {"_bucket", "_sum", "_count"}) {
      // The min keeps the subtraction from wrapping around when the name is shorter than the
      // suffix.
      const auto base = name.substr(0, name.size() - std::min(name.size(), suffix.size()));
      if (name.ends_with(suffix) && types.contains(base) && types[base] == "histogram") family = base;
    }
    EXPECT_TRUE(types.contains(family)) << "no TYPE before " << line;
    const auto valueText = line.substr(labelsEnd + 1);
    double value = std::numeric_limits<double>::infinity();
    if (valueText != "+Inf") {
      // stod stops at the first character it cannot use, so the length it consumed is compared
      // with the whole text. For "1 2" it consumes 1 of 3 characters, and the line is reported.
      std::size_t used = 0;
      value = std::stod(valueText, &used);
      EXPECT_EQ(used, valueText.size()) << line;
    }
    EXPECT_FALSE(samples.contains(name + labels)) << "a second sample: " << line;
    samples[name + labels] = value;
    if (family != name && name.ends_with("_bucket")) {
      // Buckets are cumulative, so each is compared with the one before it in the text; equal
      // values are fine. The first of a series meets the 0 that operator[] inserts.
      const auto series = family + withoutLe(labels);
      EXPECT_GE(value, lastBucket[series]) << "buckets must only grow: " << line;
      lastBucket[series] = value;
    }
  }
  // What remains for each series is its last bucket. The suffix goes between name and labels:
  // h{r="a"} is compared with h_count{r="a"}.
  for (const auto& [series, value] : lastBucket) {
    const auto open = series.find('{');
    const auto count =
        series.substr(0, open) + "_count" + (open == std::string::npos ? "" : series.substr(open));
    EXPECT_EQ(samples[count], value) << "the +Inf bucket of " << series << " is not its count";
  }
  return samples;
}

// The lines a test's server logs, kept in memory.
struct CapturedLog {
  // Holds the latest 1000 messages and drops older ones, which the exact line counts rely on not
  // happening. The _mt variant locks, as the server may log while the test reads.
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink =
      std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(1000);

  // The lines are the formatted ones, so a search can match the level as well as the message.
  std::vector<std::string> linesWith(const std::string& text) const {
    std::vector<std::string> found;
    for (auto& line : sink->last_formatted()) {
      if (line.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
  }
  // Needs no separator, since each formatted line brings its own line end.
  std::string all() const {
    std::string text;
    for (auto& line : sink->last_formatted()) text += line;
    return text;
  }
};

// The test can keep its own pointer to the telemetry and change further options before the server
// starts.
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
    // The reason is kept for the test body, because GTEST_SKIP returns from the function it stands
    // in and would not end the test from here.
    if (!store) skip_ = skip;
    return store;
  }

  // Breaks the store under the server: its documents are gone, so every read of one fails.
  void breakStore() {
    // Converted to a string because comparing the two pointers would not compare the text.
    if (std::string(GetParam()) == "sqlite") {
      platform::SqliteDatabase database(folder.path() / "cloud" / "cloud.db");
      ASSERT_TRUE(database.execute("DROP TABLE documents"));
    } else {
      pqxx::connection connection(testing::storeAddress(GetParam(), folder.path()));
      // Outside a transaction the statement takes effect at once, without a commit. CASCADE also
      // drops what depends on the table.
      pqxx::nontransaction(connection).exec("DROP TABLE documents CASCADE");
    }
  }

  // As a member it outlives the servers, which are locals of the test bodies.
  testing_support::TempFolder folder;
  std::string skip_;
};

TEST_P(OperationsTest, AScrapeParsesAndItsCountersMoveWithTheRequests) {
  auto store = freshStore();
  if (!store) GTEST_SKIP() << skip_;
  auto telemetry = std::make_shared<Telemetry>(quietLog(), TelemetryOptions{false, kToken});
  ServedCloud cloud(std::move(store), observedBy(telemetry));

  // Scraped before the device does anything, so that the checks below look at differences and not
  // at totals.
  const auto before = httpGet(cloud.port(), "/metrics", kToken);
  ASSERT_EQ(before.status, 200u) << before.body;
  EXPECT_TRUE(before.contentType.starts_with("text/plain; version=0.0.4")) << before.contentType;
  auto first = parseScrape(before.body);

  Device device(cloud.url(), folder.path() / "device");
  device.signUp("Ayla");
  for (std::int32_t score : {10, 20, 30})
    ASSERT_TRUE(device.write("lanedash", "Ayla", scoreFields("Ayla", score)).ok());
  // The fourth PUT of the test, and the only one refused: 403, counted as forbidden.
  EXPECT_FALSE(device.write("forceupdate", "current", {{"version", std::string("9")}}).ok());
  EXPECT_FALSE(device.signIn("Ayla@example.org", "wrong-password").ok());

  const auto after = parseScrape(httpGet(cloud.port(), "/metrics", kToken).body);
  // The two sides treat a missing series differently. Before the requests it counts as 0, since a
  // counter may not exist until first used; afterwards at() throws, so a counter that never
  // appeared fails the test.
  const auto moved = [&](const std::string& series) { return after.at(series) - first[series]; };
  EXPECT_EQ(moved(R"(hubcloud_requests_total{route="PUT /v1/documents",status="200"})"), 3);
  EXPECT_EQ(moved(R"(hubcloud_requests_total{route="PUT /v1/documents",status="403"})"), 1);
  EXPECT_EQ(moved(R"(hubcloud_requests_total{route="POST /v1/accounts",status="200"})"), 1);
  // The duration has no status label, so it covers the three accepted writes and the refused one:
  // 3 + 1 = 4.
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

// A device that watches the ranking sends the same read again and again, with its writes between;
// the read answered again from memory is counted as the read, not as the write before it.
TEST_P(OperationsTest, AReadRepeatedAfterAWriteIsCountedAsTheRead) {
  auto store = freshStore();
  if (!store) GTEST_SKIP() << skip_;
  auto telemetry = std::make_shared<Telemetry>(quietLog(), TelemetryOptions{false, kToken});
  ServedCloud cloud(std::move(store), observedBy(telemetry));
  auto first = parseScrape(httpGet(cloud.port(), "/metrics", kToken).body);

  std::string why;
  const auto url = *platform::parseCloudUrl(cloud.url(), why);
  server::SimulatedDevice device(url, std::chrono::seconds(5));
  ASSERT_TRUE(device.signUp("Ayla", "a-long-password").ok);
  server::LoadDriverOptions options;
  options.url = url;
  options.game = "lanedash";
  // With a single driver thread the answers are counted one at a time, so plain integers do for
  // the tallies.
  options.threads = 1;
  // The run is bounded by time, so the number of requests varies. The callback counts them, and
  // the server's counters are compared with that count instead of a fixed number.
  options.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  std::size_t writes = 0, reads = 0;
  server::driveDevices(options, {{device.nickname(), device.email(), device.token()}},
                       [&](const server::LoadAnswer& answer) {
                         ASSERT_TRUE(answer.outcome.ok) << answer.outcome.error;
                         // Whatever is not a write is counted as a read.
                         ++(answer.kind == server::LoadAnswer::kWrite ? writes : reads);
                       });
  // With fewer than two reads no read would have been repeated, and the test would show nothing.
  ASSERT_GE(reads, 2u);

  auto after = parseScrape(httpGet(cloud.port(), "/metrics", kToken).body);
  // Missing series count as 0 on both sides here, which also fits a run that made no write.
  const auto moved = [&](const std::string& series) { return after[series] - first[series]; };
  EXPECT_EQ(moved(R"(hubcloud_requests_total{route="PUT /v1/documents",status="200"})"), writes);
  EXPECT_EQ(moved(R"(hubcloud_request_duration_seconds_count{route="PUT /v1/documents"})"), writes);
  EXPECT_EQ(moved(R"(hubcloud_requests_total{route="POST /v1/queries",status="200"})"), reads);
}

TEST_P(OperationsTest, TheMetricsAreTheOperatorsOnly) {
  auto store = freshStore();
  if (!store) GTEST_SKIP() << skip_;
  ServedCloud withToken(std::move(store),
                        observedBy(std::make_shared<Telemetry>(quietLog(), TelemetryOptions{false, kToken})));
  EXPECT_EQ(httpGet(withToken.port(), "/metrics").status, 401u);
  // A token of the right length that differs in its last character, then one that is only a
  // prefix: neither may pass.
  EXPECT_EQ(httpGet(withToken.port(), "/metrics", "scrape-token-7f3b").status, 401u);
  EXPECT_EQ(httpGet(withToken.port(), "/metrics", "scrape").status, 401u);
  ServedCloud withoutToken(testing::reopenStore(GetParam(), folder.path()));
  // A server without a configured token answers as if the route did not exist, even to a caller
  // who sends one.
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
  // Besides showing a working store, this call must log nothing: the search for "GET /healthz"
  // further down expects one line in total, that of the failure.
  EXPECT_EQ(httpGet(cloud.port(), "/healthz").status, 200u);

  Device device(cloud.url(), folder.path() / "device");
  device.signUp("Ayla");
  EXPECT_FALSE(device.write("forceupdate", "current", {{"version", std::string("9")}}).ok());
  // Found by method and path. Exactly one line may match, so an access line for the same request
  // would fail this too.
  auto refusedWrites = captured.linesWith("PUT /v1/documents/forceupdate/current");
  ASSERT_EQ(refusedWrites.size(), 1u) << captured.all();
  EXPECT_NE(refusedWrites[0].find(" warning "), std::string::npos) << refusedWrites[0];
  EXPECT_NE(refusedWrites[0].find("refused (403 forbidden)"), std::string::npos) << refusedWrites[0];

  EXPECT_FALSE(device.signIn("Ayla@example.org", "hunter22").ok());
  const auto refusedSignIns = captured.linesWith("POST /v1/sessions");
  ASSERT_EQ(refusedSignIns.size(), 1u) << captured.all();
  EXPECT_NE(refusedSignIns[0].find(" warning "), std::string::npos) << refusedSignIns[0];
  EXPECT_NE(refusedSignIns[0].find("the password is wrong"), std::string::npos) << refusedSignIns[0];

  // Comes last among the requests that need documents, because the table is not restored.
  breakStore();
  const auto health = httpGet(cloud.port(), "/healthz");
  EXPECT_EQ(health.status, 503u) << health.body;
  const auto failures = captured.linesWith("GET /healthz");
  ASSERT_EQ(failures.size(), 1u) << captured.all();
  EXPECT_NE(failures[0].find(" error "), std::string::npos) << failures[0];
  // The answer says only that the store cannot answer; the cause has a line of its own.
  const auto causes = captured.linesWith("store failure:");
  ASSERT_EQ(causes.size(), 1u) << captured.all();
  EXPECT_NE(causes[0].find(" error "), std::string::npos) << causes[0];
  // The dropped table's name must appear, or an operator could not tell what failed.
  EXPECT_NE(causes[0].find("documents"), std::string::npos) << "the cause is missing: " << causes[0];

  const auto everything = captured.all();
  // Searches everything logged during the test, failures included. The bare domain is in the list
  // too, so even a masked address that keeps its domain would be found.
  for (const char* secret : {"hunter22", "secret1", "Ayla@example.org", "example.org"})
    EXPECT_EQ(everything.find(secret), std::string::npos) << secret << " is in the log:\n" << everything;
}

TEST_P(OperationsTest, ARateLimitLockIsLoggedAndCountedOnce) {
  auto store = freshStore();
  if (!store) GTEST_SKIP() << skip_;
  CapturedLog captured;
  auto telemetry = std::make_shared<Telemetry>(sinkLog(captured.sink), TelemetryOptions{false, kToken});
  auto options = observedBy(telemetry);
  // With two attempts allowed, four sign-ins give two ordinary refusals and then two for too many
  // attempts. The lock itself is logged and counted once, not again for the fourth attempt.
  options.attemptsPerAddress = 2;
  ServedCloud cloud(std::move(store), options);
  Device device(cloud.url(), folder.path() / "device");
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(device.signIn("nobody@example.org", "secret1").ok());
  const auto locks = captured.linesWith("rate limit: the address 127.0.0.1");
  ASSERT_EQ(locks.size(), 1u) << captured.all();
  EXPECT_NE(locks[0].find(" warning "), std::string::npos) << locks[0];
  const auto scrape = parseScrape(httpGet(cloud.port(), "/metrics", kToken).body);
  EXPECT_EQ(scrape.at("hubcloud_rate_limit_locks_total"), 1);
  EXPECT_EQ(scrape.at(R"(hubcloud_refusals_total{reason="too_many_attempts"})"), 2);
}

TEST_P(OperationsTest, TheAccessLogHasALineARequestWhenAskedFor) {
  auto store = freshStore();
  if (!store) GTEST_SKIP() << skip_;
  CapturedLog captured;
  // The flag turns the access log on; the empty braces leave the metrics token unset.
  ServedCloud cloud(std::move(store), observedBy(std::make_shared<Telemetry>(sinkLog(captured.sink),
                                                                             TelemetryOptions{true, {}})));
  // Three equal requests must give three lines: repeats are not merged.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(httpGet(cloud.port(), "/v1/health").status, 200u);
  const auto lines = captured.linesWith("access 127.0.0.1 \"GET /v1/health\" 200");
  EXPECT_EQ(lines.size(), 3u) << captured.all();
}

// The checker itself refuses what the format does not allow.
TEST(ScrapeCheck, RefusesWhatIsNotTheTextFormat) {
  // EXPECT_NONFATAL_FAILURE wants exactly one failure containing the text, so each sample here
  // breaks a single rule. In the falling buckets below, 3 then 2, the count is 2 as well, which
  // keeps the count check quiet.
  EXPECT_NONFATAL_FAILURE(parseScrape("hubcloud_x 1\n"), "no TYPE before");
  EXPECT_NONFATAL_FAILURE(parseScrape("# TYPE x counter\nx{a=b} 1\n"), "not a sample");
  EXPECT_NONFATAL_FAILURE(parseScrape("# TYPE x counter\nx 1 2\n"), "x 1 2");
  EXPECT_NONFATAL_FAILURE(parseScrape("# TYPE h histogram\nh_bucket{le=\"1\"} 3\nh_bucket{le=\"+Inf\"} 2\n"
                                      "h_count 2\n"),
                          "buckets must only grow");
  EXPECT_NONFATAL_FAILURE(
      parseScrape("# TYPE h histogram\nh_bucket{r=\"a\",le=\"+Inf\"} 2\nh_count{r=\"a\"} 3\n"),
      "is not its count");
  // A sound histogram passes without a failure and yields four series: two buckets, the sum and
  // the count.
  EXPECT_EQ(parseScrape("# TYPE h histogram\nh_bucket{r=\"a\",le=\"1\"} 1\nh_bucket{r=\"a\",le=\"+Inf\"} 2\n"
                        "h_sum{r=\"a\"} 0.5\nh_count{r=\"a\"} 2\n")
                .size(),
            4u);
}

// ScrapeCheck is a plain TEST and runs once; the tests of OperationsTest run for each kind of
// store.
INSTANTIATE_TEST_SUITE_P(Stores, OperationsTest, ::testing::ValuesIn(testing::kStoreKinds));

}  // namespace
}  // namespace server
