/*
 * Checks how documents are stored, looked up, ranked and answered. The operator interface returns
 * results directly and is used to seed data, while the client store works in the background:
 * flush() completes its work and draining the queue delivers the answers in request order. Both
 * use the same cloud folder, so documents written by one are read by the other. The last two tests
 * go lower, to SQLite's query plan and to a body rewritten by raw SQL.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <thread>

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/document_table.h"
#include "platform/cloud/store_operator.h"
#include "tests/platform/cloud_fixture.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing::LocalCloudTest;
using testing::scoreFields;

class DocumentStoreTest : public LocalCloudTest {};

// Keeps the order of the result, so comparing the list checks ranking and tie order as well as
// membership.
std::vector<std::string> idsOf(const QueryResult& result) {
  std::vector<std::string> ids;
  for (const auto& document : result.documents) ids.push_back(document.id);
  return ids;
}

TEST_F(DocumentStoreTest, KeepsEveryValueTypeAndTheFieldOrderAcrossRuns) {
  // The odd microseconds would expose any rounding to milliseconds or seconds.
  const Timestamp moment{std::chrono::microseconds(1'700'000'000'123'456)};
  // The names are deliberately out of alphabetical order, so storage that sorted its fields would
  // fail. The integers sit at both ends of the 32-bit range.
  const Fields written = {
      {"zeta", std::string("ğüşıİöç text")},
      {"alpha", std::numeric_limits<std::int32_t>::min()},
      {"top", std::numeric_limits<std::int32_t>::max()},
      {"ratio", 2.5},
      {"whole", 5.0},
      {"nothing", Null{}},
      {"when", moment},
      {"regtime", ServerTimestamp{}},
      {"empty", std::string()},
  };
  // The two clock readings bracket the write, since the exact time the store picks cannot be known
  // in advance.
  const auto before = timestampNow();
  ASSERT_TRUE(admin().set("users", "Ada", written).ok());
  const auto after = timestampNow();

  // Makes the values come from disk in a new run, not from anything held in memory.
  restart();
  const auto result = admin().query({.collection = "users"});
  ASSERT_TRUE(result.ok()) << *result.error;
  ASSERT_EQ(result.documents.size(), 1u);
  const auto& read = result.documents[0];
  EXPECT_EQ(read.id, "Ada");
  // The sizes must agree before the loop indexes both lists by the same position.
  ASSERT_EQ(read.fields.size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(read.fields[i].name, written[i].name);
    // The marker that was written never equals the time that is read back, so this field is
    // checked separately below.
    if (written[i].name == "regtime") continue;
    EXPECT_EQ(read.fields[i].value, written[i].value) << written[i].name;
  }
  // The marker became the store's time of the write.
  const auto* regtime = std::get_if<Timestamp>(read.find("regtime"));
  ASSERT_NE(regtime, nullptr);
  EXPECT_GE(*regtime, before);
  EXPECT_LE(*regtime, after);
  // 5.0 stays a double, so its text is the number's, not an integer's type.
  EXPECT_TRUE(std::holds_alternative<double>(*read.find("whole")));
}

TEST_F(DocumentStoreTest, WholeDocumentWriteReplacesEveryField) {
  ASSERT_TRUE(admin().set("users", "Ada", {{"email", "a@x.org"}, {"referencecode", "R1"}}).ok());
  // Shares no field with the first write, so a merge would leave "email" and "referencecode"
  // behind.
  ASSERT_TRUE(admin().set("users", "Ada", {{"nickname", "Ada"}}).ok());
  const auto result = admin().query({.collection = "users"});
  ASSERT_EQ(result.documents.size(), 1u);
  EXPECT_EQ(result.documents[0].fields, (Fields{{"nickname", "Ada"}}));
  // The old e-mail no longer finds the document: the index follows the content.
  EXPECT_TRUE(
      admin().query({.collection = "users", .whereEqual = Field{"email", "a@x.org"}}).documents.empty());
}

// Holds near misses for equality: ids and nicknames that differ only in case, the number 5 beside
// the text "5", a null, and one e-mail shared by two documents.
class QueryTest : public DocumentStoreTest {
 protected:
  void SetUp() override {
    StoreOperator admin(cloudFolder());
    const std::vector<std::pair<std::string, Fields>> documents = {
        {"ada", {{"nickname", "ada"}, {"email", "ada@x.org"}}},
        {"Ada", {{"nickname", "Ada"}, {"email", "big@x.org"}}},
        {"bob", {{"nickname", "bob"}, {"email", "ada@x.org"}}},
        {"num", {{"nickname", 5}, {"email", "n@x.org"}}},
        {"txt", {{"nickname", "5"}, {"email", "t@x.org"}}},
        {"nul", {{"nickname", Null{}}, {"email", "z@x.org"}}},
    };
    for (const auto& [id, fields] : documents) ASSERT_TRUE(admin.set("users", id, fields).ok());
  }
};

TEST_F(QueryTest, EqualityIsExactAndTypeAware) {
  struct Case {
    const char* field;
    Value value;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"nickname", "Ada", {"Ada"}},            // letter case counts
      {"nickname", "ada", {"ada"}},            //
      {"nickname", "Eve", {}},                 // nobody
      {"email", "ada@x.org", {"ada", "bob"}},  // several, by id
      {"nickname", 5, {"num"}},                // the number, not the text "5"
      {"nickname", 5.0, {"num"}},              // numbers compare by value
      {"nickname", "5", {"txt"}},              //
      {"nickname", Null{}, {"nul"}},           // null equals null
  };
  // The ids are compared as a list, so a query with several matches must also return them in id
  // order.
  for (const auto& c : cases) {
    const auto result = admin().query({.collection = "users", .whereEqual = Field{c.field, c.value}});
    ASSERT_TRUE(result.ok()) << *result.error;
    EXPECT_EQ(idsOf(result), c.ids) << c.field << " = " << toText(c.value);
  }
  // The limit applies after ordering by id: the address matches "ada" and "bob", and one result
  // leaves "ada".
  const auto limited =
      admin().query({.collection = "users", .whereEqual = Field{"email", "ada@x.org"}, .limit = 1});
  EXPECT_EQ(idsOf(limited), std::vector<std::string>{"ada"});
}

TEST_F(QueryTest, RefusesQueriesWithoutAnIndex) {
  // An equality filter on a field without an index gives an error instead of a slow pass over the
  // collection.
  const auto unindexed = query({.collection = "users", .whereEqual = Field{"regtime", "x"}});
  ASSERT_FALSE(unindexed.ok());
  EXPECT_NE(unindexed.error->find("no index"), std::string::npos) << *unindexed.error;

  // Filtering by one field while ordering by another is refused, even though "nickname" alone can
  // be filtered.
  const auto mixed =
      query({.collection = "users", .whereEqual = Field{"nickname", "ada"}, .orderByDescending = "regtime"});
  EXPECT_FALSE(mixed.ok());
  // A collection name may not contain a slash.
  EXPECT_FALSE(query({.collection = "bad/name"}).ok());
}

TEST_F(DocumentStoreTest, OrdersByScoreDescendingWithLimitAndStableTies) {
  StoreOperator admin(cloudFolder());
  // p02 and p04 tie at 50 so that the tie order, by id, can be checked.
  const std::vector<std::pair<std::string, std::int32_t>> scores = {
      {"p01", 10}, {"p02", 50}, {"p03", 30}, {"p04", 50}, {"p05", -4}, {"p06", 70},
      {"p07", 20}, {"p08", 60}, {"p09", 40}, {"p10", 0},  {"p11", 90}, {"p12", 80},
  };
  for (const auto& [id, score] : scores) ASSERT_TRUE(admin.set("lanedash", id, scoreFields(id, score)).ok());
  // Ties with p10 at 0, below the first ten, so it affects only the full listing.
  ASSERT_TRUE(admin.set("lanedash", "half", scoreFields("half", 0)).ok());
  // A fractional score has to rank among the whole ones by value: 55.5 falls between p08 with 60
  // and p02 with 50.
  ASSERT_TRUE(admin.set("lanedash", "real", {{"nickname", "real"}, {"score", 55.5}}).ok());
  ASSERT_TRUE(admin.set("lanedash", "none", {{"nickname", "none"}}).ok());      // no score: not ranked
  ASSERT_TRUE(admin.set("skyhoop", "other", scoreFields("other", 1000)).ok());  // another game

  const auto top = query({.collection = "lanedash", .orderByDescending = "score", .limit = 10});
  ASSERT_TRUE(top.ok()) << *top.error;
  // By score this is 90, 80, 70, 60, 55.5, 50, 50, 40, 30, 20.
  EXPECT_EQ(idsOf(top), (std::vector<std::string>{"p11", "p12", "p06", "p08", "real", "p02", "p04", "p09",
                                                  "p03", "p07"}));
  // Fields come back in written order, so the ranking reads "nickname" before "score"; the
  // e-mail stays in the store.
  EXPECT_EQ(top.documents[0].fields, (Fields{{"nickname", "p11"}, {"score", 90}, {"gametime", 0}}));

  const auto all = query({.collection = "lanedash", .orderByDescending = "score"});
  // Twelve seeded scores plus "half" and "real" make 14; "none" has no score and the other game's
  // document is in another collection.
  EXPECT_EQ(all.documents.size(), 14u);
  EXPECT_EQ(all.documents.back().id, "p05");
  // A limit of zero means no documents, not an unlimited query.
  EXPECT_TRUE(query({.collection = "lanedash", .orderByDescending = "score", .limit = 0}).documents.empty());
}

TEST_F(DocumentStoreTest, RanksAScoreAmongTheIntegerScoresOfItsGame) {
  StoreOperator admin(cloudFolder());
  for (const auto& [id, score] :
       std::vector<std::pair<std::string, std::int32_t>>{{"a", 90}, {"b", 50}, {"c", 50}, {"d", -4}})
    ASSERT_TRUE(admin.set("lanedash", id, scoreFields(id, score)).ok());
  ASSERT_TRUE(admin.set("skyhoop", "other", scoreFields("other", 1000)).ok());  // another game
  ASSERT_TRUE(admin.set("lanedash", "none", {{"nickname", "none"}}).ok());      // no score
  // Turns the asynchronous request into a direct call. The callback writes to a local, so the work
  // must be flushed and the answer drained before the lambda returns. If no answer comes, a result
  // carrying an error is returned instead.
  const auto rank = [&](const std::string& collection, std::int32_t score) {
    std::optional<RankResult> answer;
    store().rank(collection, score, [&](const RankResult& result) { answer = result; });
    store().flush();
    queue.drain();
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(RankResult{0, "no answer"});
  };
  // The place is one more than the number of strictly higher scores. A score of 50 is beaten only
  // by 90 and takes place 2 beside its equals; 49 is beaten by 90, 50 and 50 and takes place 4; -5
  // is below all four and takes place 5.
  const std::pair<std::int32_t, std::size_t> places[] = {{100, 1}, {90, 1}, {60, 2},
                                                         {50, 2},  {49, 4}, {-5, 5}};
  for (const auto& [score, place] : places) EXPECT_EQ(rank("lanedash", score).place, place) << score;
  // Only the 1000 in the same game is higher; the scores of "lanedash" do not count.
  EXPECT_EQ(rank("skyhoop", 999).place, 2u);
  const auto refused = rank("users", 1);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error->find("not a score collection"), std::string::npos) << *refused.error;
}

TEST_F(DocumentStoreTest, RefusesBadDocumentIdsAndWritesNothing) {
  struct Case {
    // A std::string with an explicit length keeps the NUL byte inside one of the ids.
    std::string id;
    bool accepted;
  };
  // The length limit is in bytes: 1500 pass and 1501 do not. The bytes C2 85 are the UTF-8 form of
  // the control character U+0085, refused like tab and DEL. Only the exact names "." and ".." are
  // barred, so "..." and "a.b" pass.
  const Case cases[] = {
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"/", false},
      {"tab\there", false},
      {std::string("nul\0x", 5), false},
      {"del\x7f", false},
      {"c1\xc2\x85", false},
      {std::string(1501, 'x'), false},
      {std::string(1500, 'x'), true},
      {"...", true},
      {"a.b", true},
      {"Çağrı", true},
  };
  StoreOperator admin(cloudFolder());
  for (const auto& c : cases) {
    const auto result = admin.set("forceupdate", c.id, {{"version", "1.0"}});
    EXPECT_EQ(result.ok(), c.accepted) << "id of " << c.id.size() << " bytes: " << result.error.value_or("");
    if (c.accepted) continue;
    // The error must name the document id, so a refusal for some other reason does not count.
    EXPECT_NE(result.error->find("document id"), std::string::npos) << *result.error;
  }
  // The four accepted ids are the one of 1500 bytes, "...", "a.b" and "Çağrı".
  EXPECT_EQ(query({.collection = "forceupdate"}).documents.size(), 4u);

  // The client path checks the id before anything else, signed in or not.
  const auto client = write("users", "a/b", {{"nickname", "a/b"}});
  ASSERT_FALSE(client.ok());
  EXPECT_NE(client.error->find("contains \"/\""), std::string::npos) << *client.error;
}

TEST_F(DocumentStoreTest, RefusesFieldsItCouldNotStoreFaithfully) {
  // In order: an empty name, a name used twice, a value that is not a number, bytes that are not
  // UTF-8, and two times just outside the years 1 to 9999. December 31 of year 0 is the day before
  // the first accepted one.
  const Fields cases[] = {
      {{"", "x"}},
      {{"a", 1}, {"a", 2}},
      {{"a", std::numeric_limits<double>::quiet_NaN()}},
      {{"a", std::string("\xff\xfe")}},
      {{"a", Timestamp(std::chrono::sys_days(std::chrono::year{10000} / 1 / 1))}},
      {{"a", Timestamp(std::chrono::sys_days(std::chrono::year{0} / 12 / 31))}},
  };
  for (const auto& fields : cases) {
    EXPECT_FALSE(admin().set("users", "Ada", fields).ok()) << toText(fields[0].value);
  }
  // None of the refused writes may leave a partial document behind.
  EXPECT_TRUE(query({.collection = "users"}).documents.empty());
}

TEST_F(DocumentStoreTest, AnswersOnlyThroughTheMainQueueInRequestOrder) {
  signUp("Adaline");
  std::vector<std::string> answers;
  store().set("users", "Adaline", testing::userFields("Adaline"),
              [&](const WriteResult& result) { answers.push_back(result.ok() ? "written" : *result.error); });
  // Queued before the write has been answered, yet it must find the document, because requests are
  // carried out in the order they were made.
  store().query({.collection = "users"}, [&](const QueryResult& result) {
    answers.push_back(result.documents.size() == 1 ? "found" : "missing");
  });
  store().flush();
  EXPECT_TRUE(answers.empty());  // done on the worker, not yet delivered
  queue.drain();
  EXPECT_EQ(answers, (std::vector<std::string>{"written", "found"}));
}

// The latency runs on the main queue's clock (the game's unscaled time), so a headless run
// meets it exactly as a window does.
TEST_F(DocumentStoreTest, AnswersNoSoonerThanTheLatency) {
  queue.setNow(10);
  // This store has its own latency of 300 ms but shares the queue, whose clock the test sets by
  // hand, so no real waiting is needed.
  LocalDocumentStore slow({cloudFolder(), 300ms}, queue, auth());
  bool answered = false;
  slow.query({.collection = "users"}, [&](const QueryResult&) { answered = true; });
  // The query itself is finished here, so from now on only the latency holds the answer back.
  slow.flush();
  queue.drain();
  EXPECT_FALSE(answered);
  // The request was made at 10 s, so its answer is due at 10.3 s. One millisecond earlier it must
  // still be held, and at exactly 10.3 it must arrive.
  queue.setNow(10.299);
  queue.drain();
  EXPECT_FALSE(answered);
  queue.setNow(10.3);
  queue.drain();
  EXPECT_TRUE(answered);
}

TEST_F(DocumentStoreTest, ReportsAStoreThatCannotBeOpened) {
  // A file where the cloud folder should be: nothing can be created there.
  { std::ofstream(folder.path() / "blocked") << "x"; }
  LocalDocumentStore broken({folder.path() / "blocked", 0ms}, queue, auth());
  std::optional<QueryResult> answer;
  broken.query({.collection = "users"}, [&](const QueryResult& result) { answer = result; });
  broken.flush();
  queue.drain();
  // A store that cannot open must still answer, so that the caller is not left waiting.
  ASSERT_TRUE(answer.has_value());
  ASSERT_FALSE(answer->ok());
  EXPECT_NE(answer->error->find("unavailable"), std::string::npos) << *answer->error;
}

TEST(DocumentTablePlan, RankingAndLookupsWalkTheIndexWithoutScanOrSort) {
  // Declared before the database so that it is destroyed after it; the folder must outlive the
  // open file.
  testing::TempFolder folder;
  auto database = openCloudDatabase(folder.path());
  ASSERT_TRUE(database->ok()) << database->error();
  DocumentTable table(*database);
  // One ranking and two lookups, the shapes the index has to serve.
  const Query queries[] = {
      {.collection = "skyhoop", .orderByDescending = "score", .limit = 10},
      {.collection = "users", .whereEqual = Field{"nickname", "Ada"}},
      {.collection = "users", .whereEqual = Field{"email", "a@x.org"}},
  };
  // SQLite's plan names the index it uses. "TEMP B-TREE" would mean a separate sort of the rows,
  // and "SCAN d" a walk over the whole table instead of a search.
  for (const auto& q : queries) {
    const auto plan = table.queryPlan(q);
    EXPECT_NE(plan.find("field_lookup"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN d"), std::string::npos) << plan;
  }
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A cloud.db from a version that stored bodies as JSON text still reads, beside packed bodies.
TEST(DocumentStoreFormats, JsonBodiesOfEarlierVersionsStillRead) {
  testing_support::TempFolder folder;
  StoreOperator store(folder.path());
  ASSERT_TRUE(store.set("users", "Ada", {{"nickname", std::string("Ada")}}).ok());
  // Left in the current format, so that one query has to read both kinds of body.
  ASSERT_TRUE(store.set("users", "Bob", {{"nickname", std::string("Bob")}}).ok());
  {
    // A direct SQLite connection can replace the body without the store packing it again.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((folder.path() / "cloud.db").c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(
            raw,
            "UPDATE documents SET body = '{\"nickname\":\"Ada\",\"score\":5,\"when\":{\"timestamp\":9}}' "
            "WHERE id = 'Ada'",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Closed before the store reads, so this connection holds no lock on the file.
    sqlite3_close(raw);
  }
  const auto result = store.query({.collection = "users"});
  ASSERT_TRUE(result.ok()) << *result.error;
  ASSERT_EQ(result.documents.size(), 2u);
  // The JSON number 5 must come back as a 32-bit integer, not a double, and the nested object
  // {"timestamp":9} as a time 9 microseconds after the epoch.
  const Fields old = {{"nickname", std::string("Ada")},
                      {"score", std::int32_t{5}},
                      {"when", Timestamp(std::chrono::microseconds(9))}};
  // Results come in id order, so "Ada" is first and "Bob" second.
  EXPECT_EQ(result.documents[0].fields, old);
  EXPECT_EQ(result.documents[1].fields, (Fields{{"nickname", std::string("Bob")}}));
}

}  // namespace
}  // namespace platform
