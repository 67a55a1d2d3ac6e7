/*
 * Follows sign-in from the form through to the settings, the cloud and the scene that opens next.
 * The tests start one or more app processes on a shared cloud folder, each with its own device
 * folder, and let them settle before looking at the results. They cover when stored bests are
 * sent, how a missing nickname is looked up, which device states block a submission, and how a
 * saved sign-in fares when its session has expired or the cloud cannot be reached. A scripted
 * store is used where exact writes and queries matter, and the local cloud where devices must
 * share data.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/sqlite/sqlite_database.h"
#include "tests/account/account_process.h"

namespace account::test {
namespace {

using platform::Feedback;

// Only the Skyhoop best, under "Highscore", has a play time beside it. "High_Score_Index" is the
// Splashrun best and, like Lanedash's, goes out with a gametime of 0.
void storeBests(AppProcess& app) {
  base::Settings& settings = app.runtime.settings();
  settings.setInt("Highscore", 40);
  settings.setInt("Highscore_PlayTime", 12);
  settings.setInt("High_Score_Index", 70);
  settings.setInt("Lanedash_Highscore", 55);
}

// Lists the writes as "collection/id" in the order sent. User records are left out because a
// sign-up writes one before the scores.
std::vector<std::string> scoreWrites(const platform::ScriptedDocumentStore& store) {
  std::vector<std::string> written;
  for (const auto& write : store.writes()) {
    if (write.collection != "users") written.push_back(write.collection + "/" + write.id);
  }
  return written;
}

// Opens the sign-in scene again, as a game's sign-up button does, and waits for its set-up.
void reopenSignIn(AppProcess& app) {
  app.runtime.loadScene("Login");
  app.settle();
}

TEST_F(AccountTest, FirstSignInSendsTheStoredBestsInOrderAndALaterOneDoesNot) {
  auto app = startProcess({.store = StoreKind::Scripted}, "phone", storeBests);
  const platform::ScriptedDocumentStore& store = *app->scriptedStore;
  app->signUp("Kartal", "kartal@example.org");
  app->settle();

  ASSERT_EQ(scoreWrites(store),
            (std::vector<std::string>{"skyhoop/Kartal", "splashrun2/Kartal", "lanedash/Kartal"}));
  // Compared in full, so the field order is checked too. The write at index 0 is the user record,
  // which puts the scores at 1 to 3.
  const platform::Fields expected = {{"nickname", std::string("Kartal")},
                                     {"email", std::string("kartal@example.org")},
                                     {"score", std::int32_t{40}},
                                     {"gametime", std::int32_t{12}}};
  // Each best goes with the play time kept beside it; a best from before that was kept has none.
  EXPECT_EQ(store.writes()[1].fields, expected);
  EXPECT_EQ(store.writes()[2].fields[2], (platform::Field{"score", std::int32_t{70}}));
  EXPECT_EQ(store.writes()[2].fields[3], (platform::Field{"gametime", std::int32_t{0}}));
  EXPECT_EQ(store.writes()[3].fields[2], (platform::Field{"score", std::int32_t{55}}));
  EXPECT_TRUE(app->logged("Skor gönderildi Kartal"));
  EXPECT_EQ(app->runtime.activeSceneName(), "MainMenu");

  // A higher best gives the second sign-in something new to send. The count staying at 3 shows
  // that the sending belongs to the first sign-in and does not depend on whether the score
  // changed.
  app->runtime.settings().setInt("Lanedash_Highscore", 90);
  reopenSignIn(*app);
  app->signIn("kartal@example.org");
  app->settle();
  EXPECT_EQ(scoreWrites(store).size(), 3u);
  EXPECT_EQ(app->runtime.activeSceneName(), "MainMenu");
  // What every sign-in repeats.
  EXPECT_EQ(
      app->tracking.tokens(),
      (std::vector<std::string>{config.signUpEventToken, config.signInEventToken, config.signInEventToken}));
  // One haptic for each sign-in: the one the sign-up led to and the later one. The sign-up adds
  // none of its own.
  EXPECT_EQ(app->device.feedback(),
            (std::vector<Feedback>{Feedback::HapticSuccess, Feedback::HapticSuccess}));
  EXPECT_EQ(app->push.record().email, "kartal@example.org");
  EXPECT_FALSE(app->logged(kPlayerPassword));
}

TEST_F(AccountTest, FirstSignInOnANewDeviceLooksTheNicknameUpAndSendsNothingYet) {
  // The account and its user record must exist in the cloud beforehand, while the second phone
  // knows only its own bests.
  registerElsewhere("Kartal", "kartal@example.org");
  auto app = startProcess({}, "second-phone", storeBests);
  app->signIn("kartal@example.org");
  app->settle();

  base::Settings& settings = app->runtime.settings();
  EXPECT_EQ(settings.getString("username"), "Kartal");
  EXPECT_EQ(settings.getString("email"), "kartal@example.org");
  EXPECT_EQ(settings.getInt("LoggedIn"), 1);
  EXPECT_TRUE(app->logged("NICKNAME VERİTABANINDAN ÇEKİLDİ: Kartal"));
  // The submissions ran before the nickname arrived.
  for (const char* game : {"skyhoop", "splashrun2", "lanedash"})
    EXPECT_FALSE(app->cloudClaim(game, "Kartal"));
  // Both the sent and the refused log lines begin with "Skor", so this shows that no submission
  // got as far as an answer.
  EXPECT_FALSE(app->logged("Skor"));

  // The next new best goes out under the nickname found.
  settings.setInt("Lanedash_Highscore", 60);
  app->store().CreateLanedashScore();
  app->settle();
  const auto claim = app->cloudClaim("lanedash", "Kartal");
  ASSERT_TRUE(claim);
  EXPECT_EQ(*claim->find("score"), platform::Value(std::int32_t{60}));
}

TEST_F(AccountTest, ALaterSignInLooksUpANicknameTheFirstCouldNotFind) {
  auto app = startProcess({.store = StoreKind::Scripted}, "phone", storeBests);
  platform::ScriptedDocumentStore& store = *app->scriptedStore;
  // Creating the account through the service, not the form, leaves it without a user record and
  // the device without a stored nickname. The optional tells a callback that never ran from one
  // that reported a failure.
  std::optional<platform::AuthResult> created;
  app->auth.createAccount("kartal@example.org", kPlayerPassword,
                          [&](const platform::AuthResult& r) { created = r; });
  app->settle();
  ASSERT_TRUE(created && created->ok());
  // Taken as a baseline so that the counts below cover only the sign-ins.
  const std::size_t queriesBefore = store.queries().size();

  store.queueQueryResult({{}, "network down"});
  app->signIn("kartal@example.org");
  app->settle();
  // The failed lookup does not undo the sign-in: the device is signed in but has no nickname, the
  // state the next sign-in has to repair.
  EXPECT_EQ(app->runtime.settings().getInt("LoggedIn"), 1);
  EXPECT_FALSE(app->runtime.settings().hasKey("username"));

  const platform::Fields user = {{"email", std::string("kartal@example.org")},
                                 {"nickname", std::string("Kartal")}};
  // The second lookup succeeds, with one user document and no error.
  store.queueQueryResult({{{"Kartal", user}}, std::nullopt});
  reopenSignIn(*app);
  app->signIn("kartal@example.org");
  app->settle();
  EXPECT_EQ(app->runtime.settings().getString("username"), "Kartal");
  // Two queries since the baseline: the lookup that failed and the one that found the nickname.
  ASSERT_EQ(store.queries().size(), queriesBefore + 2);
  EXPECT_EQ(store.queries().back().collection, "users");
  // The bests were due at the first sign-in only.
  EXPECT_TRUE(scoreWrites(store).empty());

  // With the nickname stored, a sign-in asks nothing more.
  reopenSignIn(*app);
  app->signIn("kartal@example.org");
  app->settle();
  EXPECT_EQ(store.queries().size(), queriesBefore + 2);
}

TEST_F(AccountTest, TheTestAccountSwitchesToTheSecondGameOnlyForItsExactAddress) {
  struct Case {
    std::string email;
    int game;
  };
  const Case cases[] = {{config.testAccountEmail, 1}, {"Test@arcadehub.local", 0}};
  // Pins the configured address, so that the second case differs from it only in the capital T.
  ASSERT_EQ(config.testAccountEmail, "test@arcadehub.local");
  int device = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.email);
    // A cloud of its own: the service compares addresses without regard to case.
    testing_support::TempFolder cloud;
    auto app = std::make_unique<AppProcess>(cloud.path(),
                                            folder.path() / ("device-" + std::to_string(device)), config);
    app->launch();
    // The counter names the folder above and the nickname here, and moves on only now, giving
    // "Deneme0" and then "Deneme1".
    app->signUp("Deneme" + std::to_string(device++), c.email);
    app->settle();
    EXPECT_EQ(app->runtime.settings().getInt("LoggedIn"), 1);
    // The choice must reach both the running manager and the saved setting.
    EXPECT_EQ(app->gameManager().currentGame, c.game);
    EXPECT_EQ(app->runtime.settings().getInt("currentGame"), c.game);
    EXPECT_EQ(app->runtime.activeSceneName(), "MainMenu");
  }
}

TEST_F(AccountTest, ABestOfASignedOutDeviceSendsNothing) {
  struct Case {
    const char* state;
    std::optional<int> loggedIn;
    std::string nickname;
  };
  // Each row breaks one condition for sending. The last shows that LoggedIn must be exactly 1, not
  // merely non-zero.
  const Case cases[] = {{"never signed in", std::nullopt, "Kartal"},
                        {"signed in without a nickname", 1, ""},
                        {"LoggedIn other than 1", 2, "Kartal"}};
  int device = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    auto app = startProcess({.store = StoreKind::Scripted}, "device-" + std::to_string(device++));
    base::Settings& settings = app->runtime.settings();
    // A missing state is left out of the settings altogether, not stored as 0 or as an empty
    // string.
    if (c.loggedIn) settings.setInt("LoggedIn", *c.loggedIn);
    if (!c.nickname.empty()) settings.setString("username", c.nickname);
    settings.setInt("Lanedash_Highscore", 120);
    app->store().CreateLanedashScore();
    app->store().CreateSkyhoopScore();
    app->store().CreateSplashrunScore();
    app->settle();
    EXPECT_TRUE(scoreWrites(*app->scriptedStore).empty());
    EXPECT_FALSE(app->logged("Skor"));
  }
}

TEST_F(AccountTest, ALowerBestThanTheCloudScoreIsRefusedAndTheDeviceBestStays) {
  {
    // The inner scope ends the first process before the second phone starts on the same cloud. Its
    // sign-up puts the score of 500 there.
    auto first = startProcess({}, "first-phone", [](AppProcess& app) {
      app.runtime.settings().setInt("Lanedash_Highscore", 500);
      app.runtime.settings().setInt("Lanedash_Highscore_PlayTime", 200);
    });
    first->signUp("Kartal", "kartal@example.org");
    first->settle();
    ASSERT_TRUE(first->cloudClaim("lanedash", "Kartal"));
  }
  auto app = startProcess({}, "second-phone");
  app->signIn("kartal@example.org");
  app->settle();
  ASSERT_EQ(app->runtime.settings().getString("username"), "Kartal");

  // Set only after the sign-in, so the submission below is the first to offer 300 against the 500
  // in the cloud.
  app->runtime.settings().setInt("Lanedash_Highscore", 300);
  app->store().CreateLanedashScore();
  app->settle();
  EXPECT_TRUE(app->logged("Skor gönderilemedi "));
  // The refusal line cannot match here, since the two words part after "gönderil".
  EXPECT_FALSE(app->logged("Skor gönderildi"));
  EXPECT_EQ(app->runtime.settings().getInt("Lanedash_Highscore"), 300);
  const auto claim = app->cloudClaim("lanedash", "Kartal");
  ASSERT_TRUE(claim);
  EXPECT_EQ(*claim->find("score"), platform::Value(std::int32_t{500}));
}

// A saved sign-in the cloud no longer accepts signs the device out at the next start: the player
// sees the signed-out state rather than scores refused one by one.
TEST_F(AccountTest, ASignInThatCannotBeRestoredSignsTheDeviceOut) {
  {
    auto first = startProcess({}, "phone");
    first->signUp("Kartal", "kartal@example.org");
    first->settle();
    ASSERT_EQ(first->runtime.settings().getInt("LoggedIn"), 1);
  }
  {
    // The database is opened directly once the first process has ended. An expires_at of 0 lies
    // far in the past, so the next start finds the saved session expired.
    platform::SqliteDatabase cloud(cloudFolder() / "cloud.db");
    ASSERT_TRUE(cloud.execute("UPDATE sessions SET expires_at = 0"));
  }
  // The device as the first run left it.
  auto app = startProcess({}, "phone", [](AppProcess& device) {
    device.runtime.settings().setInt("LoggedIn", 1);
    device.runtime.settings().setString("username", "Kartal");
    device.runtime.settings().setString("email", "kartal@example.org");
  });
  // The key is removed, not set to 0. The set-up above had stored 1, so the start itself must have
  // dropped it.
  EXPECT_FALSE(app->runtime.settings().hasKey("LoggedIn"));
  EXPECT_TRUE(app->logged("the session has expired"));
  EXPECT_TRUE(app->logged("signed out until the player signs in again"));
  // Nothing is sent while signed out, but the best stays in the settings and is the one that goes
  // out after the sign-in below.
  app->runtime.settings().setInt("Lanedash_Highscore", 40);
  app->store().CreateLanedashScore();
  app->settle();
  EXPECT_FALSE(app->logged("Skor"));

  // Signing in again is a first sign-in: the stored best goes out.
  app->signIn("kartal@example.org");
  app->settle();
  EXPECT_EQ(app->runtime.settings().getInt("LoggedIn"), 1);
  EXPECT_TRUE(app->logged("Skor gönderildi Kartal"));
}

// Accounts ignore the letter case of an address; the nickname lookup finds the player however
// the address was typed, so the device can send its scores.
TEST_F(AccountTest, ASignInTypedInOtherLetterCaseStillFindsTheNickname) {
  registerElsewhere("Kartal", "kartal@example.org");
  auto app = startProcess({}, "second-phone");
  // The account was registered in lower case, so a nickname lookup that compared the typed text
  // exactly would find nobody.
  app->signIn("Kartal@Example.ORG");
  app->settle();
  EXPECT_EQ(app->runtime.settings().getInt("LoggedIn"), 1);
  EXPECT_EQ(app->runtime.settings().getString("username"), "Kartal");
  app->runtime.settings().setInt("Lanedash_Highscore", 90);
  app->store().CreateLanedashScore();
  app->settle();
  EXPECT_TRUE(app->logged("Skor gönderildi Kartal"));
}

// A cloud that cannot be opened at start says nothing about the saved sign-in: the device stays
// signed in, and once the cloud is back the session is restored as it was.
TEST_F(AccountTest, ACloudOutOfReachAtStartKeepsTheSignIn) {
  const auto signedIn = [](AppProcess& device) {
    device.runtime.settings().setInt("LoggedIn", 1);
    device.runtime.settings().setString("username", "Kartal");
  };
  {
    auto first = startProcess({}, "phone");
    first->signUp("Kartal", "kartal@example.org");
    first->settle();
    ASSERT_EQ(first->runtime.settings().getInt("LoggedIn"), 1);
  }
  const auto aside = cloudFolder().string() + ".away";
  // Moving the folder keeps the accounts and sessions intact for the last part of the test.
  std::filesystem::rename(cloudFolder(), aside);
  // A plain file now holds the folder's path, so the app cannot simply create an empty cloud
  // there.
  std::ofstream(cloudFolder()) << "not a folder";
  {
    auto app = startProcess({}, "phone", signedIn);
    EXPECT_EQ(app->runtime.settings().getInt("LoggedIn"), 1);
    EXPECT_TRUE(app->logged("the device stays signed in"));
    // The expired-session case logs that the device is signed out; an unreachable cloud must not
    // be treated the same way.
    EXPECT_FALSE(app->logged("signed out"));
  }
  // The plain file has to go first, because a folder cannot be renamed onto it.
  std::filesystem::remove(cloudFolder());
  std::filesystem::rename(aside, cloudFolder());
  auto app = startProcess({}, "phone", signedIn);
  EXPECT_EQ(app->runtime.settings().getInt("LoggedIn"), 1);
  // LoggedIn proves little here, as the set-up stores it. The account held by the authentication
  // service shows that the session itself came back.
  ASSERT_TRUE(app->auth.currentAccount());
  EXPECT_EQ(app->auth.currentAccount()->displayName, "Kartal");
}

}  // namespace
}  // namespace account::test
