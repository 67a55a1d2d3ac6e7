#include <fmt/format.h>
#include <gtest/gtest.h>

#include <limits>

#include "platform/cloud/account_table.h"
#include "platform/cloud/cloud_database.h"
#include "platform/cloud/score_bounds.h"
#include "platform/cloud/store_rules.h"
#include "tests/platform/cloud_fixture.h"

namespace platform {
namespace {

using testing::LocalCloudTest;
using testing::scoreFields;
using testing::userFields;

Fields run(const std::string& nickname, std::int32_t score, std::int32_t gametime) {
  auto fields = scoreFields(nickname, score);
  for (auto& field : fields) {
    if (field.name == "gametime") field.value = gametime;
  }
  return fields;
}

Fields with(Fields fields, const std::string& name, Value value) {
  for (auto& field : fields) {
    if (field.name == name) field.value = std::move(value);
  }
  return fields;
}

// Forged scores are refused for what a run of their play time can reach; the bots' best runs of
// an hour of play (every seed tried) pass.
TEST(ScoreBoundTest, ForgedScoresAreRefusedAndTheBotsBestRunsPass) {
  const Account ada{"id-ada", "Adaline@example.org", "Adaline"};
  struct Case {
    const char* what;
    const char* collection;
    std::int32_t score;
    std::int32_t gametime;
    bool accepted;
  };
  constexpr auto kMost = std::numeric_limits<std::int32_t>::max();
  const Case cases[] = {
      {"forged: the largest score in 5 s", "lanedash", kMost, 5, false},
      {"forged: the largest score in 5 s", "skyhoop", kMost, 5, false},
      {"forged: the largest score in 5 s", "splashrun2", kMost, 5, false},
      {"forged: more than the device keeps under 100 s", "lanedash", 301, 99, false},
      {"forged: 30 points a second for ten minutes", "lanedash", 18'000, 600, false},
      {"forged: a minute's points in 5 s", "skyhoop", 25'000, 5, false},
      {"forged: 200 points a second", "splashrun2", 60'000, 300, false},
      {"forged: a negative play time", "skyhoop", 10, -1, false},
      {"the device's own limit under 100 s", "lanedash", 300, 99, true},
      {"a first score at sign-in, without a game", "skyhoop", 40, 0, true},
      // `arcadehub --headless --bot GAME --seconds 3600 --seed K`, K = 1 to 6: the best of each
      // hour with the play time its document carried.
      {"bot, seed 5", "lanedash", 2459, 456, true},
      {"bot, seed 4", "lanedash", 2037, 402, true},
      {"bot, seed 2", "lanedash", 2017, 400, true},
      {"bot, seed 1", "lanedash", 1463, 305, true},
      {"bot, seed 1", "skyhoop", 7722, 171, true},
      {"bot, seed 2", "skyhoop", 5865, 86, true},
      {"bot, seed 3", "skyhoop", 4899, 88, true},
      {"bot, seed 5", "skyhoop", 7476, 121, true},
      // Splashrun's best of each hour, with the least run time the score counter needs for it
      // (10 points a second): a run lasts at least that long.
      {"bot, seed 6", "splashrun2", 3070, 307, true},
      {"bot, seed 1", "splashrun2", 2470, 247, true},
      {"bot, seed 1, tripled by the reward video", "splashrun2", 3 * 2470, 247, true},
  };
  for (const auto& c : cases) {
    const auto refusal =
        refuseClientWrite(c.collection, "Adaline", run("Adaline", c.score, c.gametime), ada, nullptr);
    EXPECT_EQ(!refusal, c.accepted) << c.collection << ", " << c.what << ": " << refusal.value_or("accepted");
    if (refusal && c.gametime >= 0) {
      EXPECT_NE(refusal->find("can reach"), std::string::npos) << *refusal;
    }
  }
}

TEST(ScoreBoundTest, BoundsGrowWithPlayTimeAndNameOnlyTheGames) {
  EXPECT_EQ(plausibleScoreBound("lanedash", 0), 300);
  EXPECT_EQ(plausibleScoreBound("lanedash", 99), 300);
  EXPECT_GT(*plausibleScoreBound("lanedash", 100), 300);
  for (const char* game : {"lanedash", "skyhoop", "splashrun2"}) {
    EXPECT_LT(*plausibleScoreBound(game, 600), *plausibleScoreBound(game, 601)) << game;
    EXPECT_EQ(plausibleScoreBound(game, std::numeric_limits<std::int32_t>::max()),
              std::numeric_limits<std::int32_t>::max())
        << game;
  }
  EXPECT_FALSE(plausibleScoreBound("users", 100));
}

class FairPlayTest : public LocalCloudTest {};

// A private field reveals itself through the order of the answers or through what a filter
// finds, so no query is ordered by one, nor filtered by one but for the player's own address.
TEST_F(FairPlayTest, NoQueryOrdersOrFiltersByAPrivateField) {
  signUp("Bobby");
  ASSERT_TRUE(write("users", "Bobby", with(userFields("Bobby"), "referencecode", "R-1")).ok());
  ASSERT_TRUE(write("lanedash", "Bobby", scoreFields("Bobby", 70)).ok());
  signUp("Probe");
  ASSERT_TRUE(write("users", "Probe", userFields("Probe")).ok());
  for (const char* collection : {"users", "lanedash", "skyhoop", "splashrun2"}) {
    for (const char* field : {"email", "userid", "referencecode"}) {
      const auto ordered = query({.collection = collection, .orderByDescending = field});
      ASSERT_FALSE(ordered.ok()) << collection << " by " << field;
      EXPECT_NE(ordered.error->find("private"), std::string::npos) << *ordered.error;
      EXPECT_FALSE(query({.collection = collection, .whereEqual = Field{field, "R-1"}}).ok())
          << collection << " where " << field;
    }
    EXPECT_FALSE(query({.collection = collection, .whereEqual = Field{"email", "Bobby@example.org"}}).ok());
  }
  const auto own = query({.collection = "users", .whereEqual = Field{"email", "Probe@example.org"}});
  ASSERT_TRUE(own.ok()) << own.error.value_or("");
  EXPECT_EQ(own.documents.size(), 1u);
}

// Names that look like a taken one are the taken one (the nickname check finds it, so the app
// says "Kullanıcı adı alındı"), and names with hidden or mixed characters are no one's.
TEST_F(FairPlayTest, LookAlikeNicknamesAreTakenOrRefused) {
  signUp("Vic2lqh");
  ASSERT_TRUE(write("users", "Vic2lqh", userFields("Vic2lqh")).ok());
  enum Outcome { Taken, Refused, Free };
  struct Case {
    const char* what;
    std::string name;
    Outcome outcome;
  };
  const Case cases[] = {
      {"the name itself", "Vic2lqh", Taken},
      {"in other letter case", "VIC2LQH", Taken},
      {"with a Turkish dotless i", "V\u0131c2lqh", Taken},
      {"with a Turkish dotted capital I", "V\u0130C2LQH", Taken},
      {"with a digit 1 for the l", "Vic21qh", Taken},
      {"with a zero-width space", "Vic\u200B2lqh", Refused},
      {"with a soft hyphen", "Vic\u00AD2lqh", Refused},
      {"with a bidi override", "\u202EVic2lqh", Refused},
      {"with a no-break space", "Vic\u00A02lqh", Refused},
      {"with a Cyrillic i among Latin letters", "V\u0456c2lqh", Refused},
      {"with a Greek omicron among Latin letters", "Vic2lq\u03BFh", Refused},
      {"another name", "Vic2lqh2", Free},
      {"a Turkish name", "\u00C7a\u011Fr\u0131", Free},
      {"a Cyrillic name", "\u0412\u0438\u043A\u0442\u043E\u0440", Free},
  };
  int player = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto check = query({.collection = "users", .whereEqual = Field{"nickname", c.name}});
    ASSERT_TRUE(createAccount(fmt::format("player{}@example.org", ++player), "secret1").ok());
    const auto named = setDisplayName(c.name);
    switch (c.outcome) {
      case Taken:
        ASSERT_TRUE(check.ok()) << *check.error;
        EXPECT_EQ(check.documents.size(), 1u);
        ASSERT_FALSE(named.ok());
        EXPECT_NE(named.error->message.find("taken"), std::string::npos) << named.error->message;
        break;
      case Refused:
        EXPECT_FALSE(check.ok());
        ASSERT_FALSE(named.ok());
        EXPECT_NE(named.error->message.find("not usable"), std::string::npos) << named.error->message;
        break;
      case Free:
        ASSERT_TRUE(check.ok()) << *check.error;
        EXPECT_TRUE(check.documents.empty());
        EXPECT_TRUE(named.ok()) << named.error->message;
        break;
    }
  }
}

// A cloud file from before nickname keys: its accounts keep their names, two that are the same
// name included, and the names they hold (or that documents hold) are taken in every look.
TEST_F(FairPlayTest, AccountsOfAnEarlierFileKeepTheirNamesAndReserveTheirLookAlikes) {
  std::filesystem::create_directories(cloudFolder());
  {
    SqliteDatabase old(cloudDatabaseFile(cloudFolder()));
    ASSERT_TRUE(old.execute(R"sql(
      CREATE TABLE accounts (id TEXT PRIMARY KEY, email TEXT NOT NULL, email_key TEXT NOT NULL UNIQUE,
        password_hash TEXT NOT NULL, display_name TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL);
      INSERT INTO accounts VALUES ('a1', 'vic@example.org', 'vic@example.org', 'x', 'Vic2lqh', 1);
      INSERT INTO accounts VALUES ('a2', 'twin@example.org', 'twin@example.org', 'x', 'vic2lqh', 2);
      INSERT INTO accounts VALUES ('a3', 'new@example.org', 'new@example.org', 'x', '', 3);
      CREATE TABLE documents (doc INTEGER PRIMARY KEY, collection TEXT NOT NULL, id TEXT NOT NULL,
        body TEXT NOT NULL, UNIQUE (collection, id));
      INSERT INTO documents (collection, id, body) VALUES ('lanedash', 'Renamed', '{}');
    )sql"));
  }
  auto database = openCloudDatabase(cloudFolder());
  ASSERT_TRUE(database->ok()) << database->error();
  AccountTable accounts(*database);
  EXPECT_EQ(accounts.findById("a1").account->displayName, "Vic2lqh");
  EXPECT_EQ(accounts.findById("a2").account->displayName, "vic2lqh");
  EXPECT_EQ(accounts.findNicknameHolder("VIC2LQH").holder, "Vic2lqh");
  EXPECT_EQ(accounts.setDisplayName("a3", "V\u0131c2lqh"), "the nickname is taken");
  EXPECT_EQ(accounts.setDisplayName("a3", "vic2lqh"), "the nickname is taken");
  // A name an earlier version let its owner rename away from, with its documents left behind.
  EXPECT_EQ(accounts.findNicknameHolder("RENAMED").holder, "Renamed");
  EXPECT_EQ(accounts.setDisplayName("a3", "Renamed"), "the nickname is taken");
  EXPECT_EQ(accounts.setDisplayName("a2", "vic2lqh"), std::nullopt) << "its own name again";
  EXPECT_EQ(accounts.setDisplayName("a3", "Newcomer"), std::nullopt);
}

}  // namespace
}  // namespace platform
