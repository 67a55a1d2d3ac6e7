#include "runcheck/bot_run.h"

#include <gtest/gtest.h>

#include "engine/harness.h"
#include "platform/cloud/local_auth.h"
#include "platform/cloud/store_operator.h"
#include "platform/settings/sqlite_settings.h"
#include "runcheck/hub_process.h"
#include "tests/support/temp_folder.h"

namespace runcheck {
namespace {

hub::Config deviceConfig(const std::filesystem::path& folder, std::uint32_t seed) {
  hub::Config config;
  config.dataDir = folder;
  config.cloudLatencySeconds = 0;
  config.seed = seed;
  return config;
}

struct BotSession {
  BotSession(const std::filesystem::path& folder, std::uint32_t seed)
      : hub(deviceConfig(folder, seed), true) {
    hub.runtime().log().setEcho(false);
    hub.runtime().start();
  }
  BotRun play(double seconds) { return playLanedash(harness, seconds); }

  // Must stay above harness, whose initializer calls hub.runtime(): members are built in the order
  // of declaration.
  HubProcess hub;
  engine::Harness harness{hub.runtime()};
};

// Half an hour of play from the menu: games end and restart, nothing piles up.
TEST(BotRunTest, HalfAnHourOfPlayKeepsTheLiveObjectsBounded) {
  testing_support::TempFolder folder;
  BotSession session(folder.path(), 1);
  BotRun run = session.play(30 * 60);

  EXPECT_GE(run.stats.games, 3);
  EXPECT_GT(run.stats.best, 0);
  EXPECT_LT(run.stats.maxLiveObjects, 400u);
  EXPECT_LT(session.hub.runtime().liveObjectCount(), 400u);
  // 30 minutes × 60 seconds × 60 frames make 108000; one frame either way allows for rounding.
  EXPECT_NEAR(static_cast<double>(run.frames), 30.0 * 60 * 60, 1);
}

TEST(BotRunTest, TheSameSeedPlaysTheSameGames) {
  auto report = [](std::uint32_t seed) {
    // Each report starts on an empty folder, so a best score saved by the first run cannot change
    // the second.
    testing_support::TempFolder folder;
    BotSession session(folder.path(), seed);
    BotRun run = session.play(120);
    return lanedash::botReportJson(run.stats, 120, run.frames);
  };
  std::string first = report(5);
  EXPECT_EQ(first, report(5));
  EXPECT_NE(first.find("\"game\":\"lanedash\""), std::string::npos);
}

// The games' best-score keys, each stored as 1 on the signed-in device.
constexpr const char* kBestKeys[] = {"Highscore", "Lanedash_Highscore", "High_Score_Index"};
constexpr const char* kScoreCollections[] = {"skyhoop", "lanedash", "splashrun2"};

// A data folder signed in to an account of the local cloud kept beside it, as a player's is
// after signing up, with a best of 1 in every game: any game a bot finishes beats it.
void signInFolder(const std::filesystem::path& folder) {
  engine::Runtime runtime(engine::RuntimeOptions{0, 1.0 / 50, false});
  platform::LocalAuth auth(
      {folder, folder, std::chrono::milliseconds(0), platform::PasswordHashCost::cheapest()},
      runtime.mainQueue(), runtime.log());
  auto settle = [&] {
    auth.flush();
    runtime.mainQueue().drain();
  };
  auth.createAccount("ayse@example.org", "Kq8!zR", {});
  settle();
  auth.setDisplayName("Ayse", {});
  settle();
  ASSERT_TRUE(auth.currentAccount().has_value());
  platform::SqliteSettings settings(folder, runtime.log());
  settings.setInt("LoggedIn", 1);
  settings.setString("username", "Ayse");
  settings.setString("email", "ayse@example.org");
  for (const char* key : kBestKeys) settings.setInt(key, 1);
}

std::size_t cloudScores(const std::filesystem::path& folder) {
  platform::StoreOperator store(folder);
  std::size_t documents = 0;
  for (const char* collection : kScoreCollections) documents += store.query({collection}).documents.size();
  return documents;
}

// Lets the named bot play in a hub made from `config`; returns its report line.
std::string botPlays(const hub::Config& config, const std::string& game, double seconds) {
  HubProcess hub(config, true);
  hub.runtime().log().setEcho(false);
  hub.runtime().start();
  engine::Harness harness(hub.runtime());
  std::string report;
  EXPECT_TRUE(playBot(harness, game, seconds, report)) << game;
  return report;
}

// Played in the player's own folder, a bot's round would be sent as the player's score (which
// is what the sandbox is for); in its sandbox no bot sends a score or changes a stored best.
TEST(BotSandboxTest, ABotOnASignedInFolderSendsNoScoreAndKeepsTheFolderAsItWas) {
  testing_support::TempFolder folder;
  signInFolder(folder.path());
  hub::Config player = deviceConfig(folder.path(), 4);
  player.cloudUrl = "https://cloud.arcadehub.example";  // a bot run never reaches a server either
  const struct {
    const char* game;
    double seconds;
  } runs[] = {{"skyhoop", 120}, {"lanedash", 600}, {"splashrun", 120}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.game);
    BotSandbox sandbox(player);
    ASSERT_TRUE(sandbox.ok()) << sandbox.error();
    EXPECT_TRUE(sandbox.config().cloudUrl.empty());
    const std::string report = botPlays(sandbox.config(), run.game, run.seconds);
    EXPECT_EQ(report.find("\"best\":0,"), std::string::npos) << "the bot scored: " << report;
  }
  EXPECT_EQ(cloudScores(folder.path()), 0u);
  engine::Runtime reader(engine::RuntimeOptions{0, 1.0 / 50, false});
  platform::SqliteSettings settings(folder.path(), reader.log());
  for (const char* key : kBestKeys) EXPECT_EQ(settings.getInt(key), 1) << key;

  // The same folder without the sandbox: the fixture is signed in for real.
  hub::Config unguarded = player;
  unguarded.cloudUrl.clear();
  botPlays(unguarded, "skyhoop", 120);
  EXPECT_EQ(cloudScores(folder.path()), 1u);
}

TEST(BotSandboxTest, TheThrowawayFolderIsGoneAfterTheRun) {
  testing_support::TempFolder folder;
  std::filesystem::path throwaway;
  {
    BotSandbox sandbox(deviceConfig(folder.path(), 1));
    ASSERT_TRUE(sandbox.ok());
    throwaway = sandbox.config().dataDir.parent_path();
    botPlays(sandbox.config(), "lanedash", 5);
    EXPECT_TRUE(std::filesystem::exists(sandbox.config().dataDir));
    EXPECT_NE(sandbox.config().dataDir, folder.path());
  }
  EXPECT_FALSE(std::filesystem::exists(throwaway));
}

}  // namespace
}  // namespace runcheck
