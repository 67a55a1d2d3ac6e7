/*
 * Checks when the app sends the replay of a player's best run to the cloud, and what it logs about
 * the answer. Device sets up a phone with a best for each of three games and a replaceable set of
 * kept runs; a scripted store hands back queued answers and records what was sent. A run goes out
 * only for a signed-in player and only if its score equals the best stored on the device. Answers
 * are queued before the call that consumes them.
 */
#include <gtest/gtest.h>

#include <map>

#include "account/kept_runs.h"
#include "tests/account/account_process.h"

namespace account::test {
namespace {

using platform::RunState;

// The runs a device keeps, by score collection, as the app keeps them.
class KeptRunsOnDevice final : public KeptRuns {
 public:
  // The transparent comparison lets find take a string_view without building a std::string first.
  std::map<std::string, KeptRun, std::less<>> runs;

  std::optional<KeptRun> keptRun(std::string_view collection) const override {
    const auto found = runs.find(collection);
    if (found == runs.end()) return std::nullopt;
    return found->second;
  }
};

// A signed-in player whose device keeps bests of all three games.
struct Device {
  // Shared with the runtime through provide, so a test fills the runs before it starts the
  // process.
  std::shared_ptr<KeptRunsOnDevice> kept = std::make_shared<KeptRunsOnDevice>();

  // The bests belong to the collections the tests name: 40 to skyhoop, 33 to splashrun2 and 55 to
  // lanedash. A kept run counts only if its score matches the one for its collection.
  void prepare(AppProcess& app, bool signedIn) const {
    base::Settings& settings = app.runtime.settings();
    if (signedIn) {
      app.holdSession("Kartal", "kartal@example.org");
      settings.setString("username", "Kartal");
      settings.setString("email", "kartal@example.org");
    }
    settings.setInt("Highscore", 40);
    settings.setInt("High_Score_Index", 33);
    settings.setInt("Lanedash_Highscore", 55);
    app.runtime.provide<KeptRuns>(kept);
  }
};

// One line per run sent, as collection/id and the replay, for example "skyhoop/Kartal sky run".
std::vector<std::string> runsSent(const platform::ScriptedDocumentStore& store) {
  std::vector<std::string> sent;
  for (const auto& run : store.runs()) sent.push_back(run.collection + "/" + run.id + " " + run.replay);
  return sent;
}

TEST_F(AccountTest, AScoreKeptAsAClaimSaysSoInTheLog) {
  Device device;
  auto app =
      startProcess({.store = StoreKind::Scripted}, "phone", [&](AppProcess& a) { device.prepare(a, true); });
  app->scriptedStore->queueWriteResult({"", std::nullopt, true});
  app->store().CreateSplashrunScore();
  app->settle();
  EXPECT_TRUE(app->logged("Skor gönderildi Kartal (doğrulama bekliyor)"));
}

TEST_F(AccountTest, TheKeptRunOfTheClaimedBestIsSentAndItsAnswerLogged) {
  Device device;
  // The score equals the Splashrun best of 33 set by prepare; with another number nothing would be
  // sent.
  device.kept->runs["splashrun2"] = {33, "splash run"};
  auto app =
      startProcess({.store = StoreKind::Scripted}, "phone", [&](AppProcess& a) { device.prepare(a, true); });
  platform::ScriptedDocumentStore& store = *app->scriptedStore;
  struct Case {
    platform::RunResult answer;
    const char* line;
  };
  const Case cases[] = {
      {{"", RunState::Verified, 33, "", std::nullopt}, "Skor doğrulandı Kartal 33"},
      {{"", RunState::Pending, 0, "", std::nullopt}, "Skor doğrulama bekliyor Kartal"},
      {{"", RunState::Refused, 0, "the run does not reproduce", std::nullopt},
       "Skor doğrulanamadı Kartal: the run does not reproduce"},
      {{"", RunState::Pending, 0, "", "the cloud server did not answer in time"},
       "Kayıt gönderilemedi the cloud server did not answer in time"},
  };
  for (const Case& c : cases) {
    store.queueRunResult(c.answer);
    app->store().runKept("splashrun2");
    app->settle();
    EXPECT_TRUE(app->logged(c.line)) << c.line;
  }
  // The same run went out once per answer, so neither a verified nor a refused result stops
  // runKept from sending it when called again.
  EXPECT_EQ(runsSent(store), std::vector<std::string>(4, "splashrun2/Kartal splash run"));
}

TEST_F(AccountTest, NoRunIsSentThatDidNotMakeTheClaimedBestNorFromASignedOutDevice) {
  struct Case {
    const char* what;
    bool signedIn;
    std::optional<KeptRun> kept;
  };
  // The first run scored 90 while the best is 55, so it cannot be the run behind the claim. The
  // last one matches the best of 55 and is held back only because nobody is signed in.
  const Case cases[] = {
      {"a run kept before the bests were reset", true, KeptRun{90, "an older run"}},
      {"no run kept", true, std::nullopt},
      {"the best's run on a signed-out device", false, KeptRun{55, "the best's run"}},
  };
  for (const Case& c : cases) {
    Device device;
    if (c.kept) device.kept->runs["lanedash"] = *c.kept;
    auto app = startProcess({.store = StoreKind::Scripted}, c.what,
                            [&](AppProcess& a) { device.prepare(a, c.signedIn); });
    app->store().runKept("lanedash");
    app->settle();
    EXPECT_TRUE(app->scriptedStore->runs().empty()) << c.what;
  }
}

TEST_F(AccountTest, TheFirstSignInSendsTheKeptRunOfEachBestThatHasOne) {
  Device device;
  device.kept->runs["skyhoop"] = {40, "sky run"};
  // One below the best of 55, so this run must stay on the device although its collection has a
  // best to send.
  device.kept->runs["lanedash"] = {54, "a run of a lower best"};
  auto app =
      startProcess({.store = StoreKind::Scripted}, "phone", [&](AppProcess& a) { device.prepare(a, false); });
  const platform::ScriptedDocumentStore& store = *app->scriptedStore;
  app->signUp("Kartal", "kartal@example.org");
  app->settle();
  ASSERT_EQ(store.writes().size(), 4u) << "the user record and the three bests";
  // Splashrun's best is from before runs were kept: it stays a claim.
  EXPECT_EQ(runsSent(store), (std::vector<std::string>{"skyhoop/Kartal sky run"}));

  // A later sign-in on the same device.
  app->runtime.loadScene("Login");
  // Lets the sign-in scene finish loading before its form is filled in.
  app->settle();
  app->signIn("kartal@example.org");
  app->settle();
  EXPECT_EQ(store.runs().size(), 1u) << "a later sign-in sends no run";
}

}  // namespace
}  // namespace account::test
