#include <gtest/gtest.h>

#include "account/play_time_source.h"
#include "tests/account/account_process.h"

namespace account::test {
namespace {

// A running game that reports its play time, as the Skyhoop ball and the Lanedash manager do.
class RunningGame : public engine::Component, public PlayTimeSource {
 public:
  // The tests change both values between submissions, so one component can play either game.
  TimedGame game = TimedGame::Skyhoop;
  double seconds = 0;

  TimedGame timedGame() const override { return game; }
  double playTimeSeconds() const override { return seconds; }
};

// The three bests differ, 31, 32 and 33, so a submission that read another game's key would show a
// wrong score.
void signedIn(AppProcess& app) {
  base::Settings& settings = app.runtime.settings();
  app.holdSession("Kartal", "kartal@example.org");
  settings.setString("username", "Kartal");
  settings.setString("email", "kartal@example.org");
  settings.setInt("Highscore", 31);
  settings.setInt("Lanedash_Highscore", 32);
  settings.setInt("High_Score_Index", 33);
}

// Returns a reference, so the fallback is static: it must outlive the call when nothing was
// written or the last write has no such field.
const platform::Value& lastField(const platform::ScriptedDocumentStore& store, const char* name) {
  static const platform::Value none;
  if (store.writes().empty()) return none;
  for (const platform::Field& field : store.writes().back().fields) {
    if (field.name == name) return field.value;
  }
  return none;
}

TEST_F(AccountTest, SubmissionsCarryTheRunningGamesPlayTimeRoundedHalfToEven) {
  struct Case {
    TimedGame game;
    double seconds;
    std::int32_t gametime;
  };
  // The halves tell the rounding apart: half up would give 13 for 12.5 and 61 for 60.5. 7.49 rules
  // out rounding up, and 61.51 rules out truncation.
  const Case cases[] = {{TimedGame::Skyhoop, 12.5, 12},
                        {TimedGame::Skyhoop, 13.5, 14},
                        {TimedGame::Skyhoop, 7.49, 7},
                        {TimedGame::Lanedash, 60.5, 60},
                        {TimedGame::Lanedash, 61.51, 62}};
  auto app = startProcess({.store = StoreKind::Scripted}, "phone", signedIn);
  const platform::ScriptedDocumentStore& store = *app->scriptedStore;
  auto& running = app->runtime.createObject("Game").add<RunningGame>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds));
    running.game = c.game;
    running.seconds = c.seconds;
    // The other game's play time is not taken for this one.
    if (c.game == TimedGame::Skyhoop) {
      app->store().CreateSkyhoopScore();
      app->store().CreateLanedashScore();
      // Without two writes, the unsigned size() - 2 below would wrap round to a huge index.
      ASSERT_GE(store.writes().size(), 2u);
      // Skyhoop was submitted first, so its write is the last but one and Lanedash's is the last.
      EXPECT_EQ(store.writes()[store.writes().size() - 2].collection, "skyhoop");
      EXPECT_EQ(store.writes()[store.writes().size() - 2].fields[3],
                (platform::Field{"gametime", std::int32_t{c.gametime}}));
      EXPECT_EQ(lastField(store, "gametime"), platform::Value(std::int32_t{0}));
    } else {
      app->store().CreateLanedashScore();
      EXPECT_EQ(store.writes().back().collection, "lanedash");
      EXPECT_EQ(lastField(store, "score"), platform::Value(std::int32_t{32}));
      EXPECT_EQ(lastField(store, "gametime"), platform::Value(std::int32_t{c.gametime}));
    }
  }
  // Splashrun sends no play time, whatever runs.
  app->store().CreateSplashrunScore();
  // The component still reports 61.51 seconds of Lanedash from the last case, yet the gametime
  // stays 0.
  EXPECT_EQ(store.writes().back().collection, "splashrun2");
  EXPECT_EQ(lastField(store, "score"), platform::Value(std::int32_t{33}));
  EXPECT_EQ(lastField(store, "gametime"), platform::Value(std::int32_t{0}));
}

TEST_F(AccountTest, WritesBeforeTheStoreIsSetUpSendNothing) {
  // Built directly so that only a few frames pass after start; the store opens its collections
  // about a second in.
  AppProcess app(cloudFolder(), folder.path() / "phone", config, {.store = StoreKind::Scripted});
  signedIn(app);
  app.runtime.start();
  app.harness.frames(2);
  app.store().CreateLanedashScore();
  app.store().NewRanking(app.store().lanedash);
  app.harness.frames(2);
  EXPECT_TRUE(app.scriptedStore->writes().empty());
  EXPECT_TRUE(app.scriptedStore->queries().empty());
}

TEST_F(AccountTest, AFailedUserRecordIsOnlyLoggedAndTheSignUpStillSucceeds) {
  auto app = startProcess({.store = StoreKind::Scripted});
  platform::ScriptedDocumentStore& store = *app->scriptedStore;
  store.queueQueryResult({});  // the nickname is free
  // The user record is the first write of a sign-up, so this queued failure falls on it.
  store.queueWriteResult({"", "permission denied"});
  app->signUp("Kartal", "kartal@example.org");
  app->settle();
  EXPECT_TRUE(app->logged("Kullanıcı oluşturulamadı permission denied"));
  EXPECT_EQ(app->runtime.settings().getInt("LoggedIn"), 1);
  EXPECT_EQ(app->runtime.activeSceneName(), "MainMenu");
}

}  // namespace
}  // namespace account::test
