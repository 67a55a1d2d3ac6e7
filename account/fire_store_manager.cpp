/*
 * Moves the game's data between the device and the cloud document store. Records go out from the
 * settings or the sign-up form, filed under the player's nickname; answers come back in callbacks
 * that fill settings, labels and other components. The store pointer and collection handles stay
 * empty until the delayed set-up has been answered, so a call made before then sends nothing. The
 * nickname check works hand in hand with the sign-up form, which it presses again once the name
 * proves free. Callbacks that use the manager hold a Ref to it and test that first, since it may
 * be gone by then.
 */
#include "account/fire_store_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "account/firebase_auth_with_mail.h"
#include "account/kept_runs.h"
#include "account/nickname_display.h"
#include "account/play_time_source.h"
#include "account/prize_label.h"
#include "account/rank_canvas.h"
#include "account/run_viewer.h"
#include "account/time_manager.h"
#include "engine/runtime.h"
#include "hub/config.h"
#include "hub/decimal.h"
#include "hub/game_manager.h"
#include "hub/settings_keys.h"
#include "hub/single_instance.h"
#include "platform/cloud/cloud_platform.h"
#include "platform/cloud/competition_games.h"
#include "platform/device/device.h"

namespace account {

namespace {

// Until this delay has passed and the cloud has answered, the handles are empty and the sending
// methods only log a warning.
constexpr double kSetupDelaySeconds = 1.0;

// Seconds rounded to the nearest whole second, halves to even, kept inside the int range.
std::int32_t roundedSeconds(double seconds) {
  // NaN and the infinities have no nearest second, so they count as 0.
  if (!std::isfinite(seconds)) return 0;
  // With the default rounding mode 12.5 becomes 12 and 13.5 becomes 14.
  const double rounded = std::nearbyint(seconds);
  // The limits are tested while the value is still a double, because casting a double outside the
  // int range is undefined behaviour.
  if (rounded <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (rounded >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

// The play time of the run that made the stored best. A best is submitted while its run is live,
// so the running game's time is the best's and is kept beside it; a best submitted later (the
// bests a first sign-in sends) carries the time kept then, or 0 for a best from before it was kept.
// The server bounds a score by its play time, so a best sent with 0 would be refused.
std::int32_t bestPlayTime(engine::Runtime& runtime, const char* bestScoreKey, TimedGame game) {
  // The time sits beside the best under the same key plus a suffix, so each game has its own.
  const std::string timeKey = std::string(bestScoreKey) + hub::keys::kBestPlayTimeSuffix;
  for (PlayTimeSource* source : runtime.findObjectsOfType<PlayTimeSource>()) {
    if (source->timedGame() != game) continue;
    const std::int32_t seconds = roundedSeconds(source->playTimeSeconds());
    // Stored as well as returned: once the run is over no source for this game may be left, and a
    // later send then falls back on this value.
    runtime.settings().setInt(timeKey, seconds);
    return seconds;
  }
  return runtime.settings().getInt(timeKey, 0);
}

// The games whose bests are sent, in the order a first sign-in sends them: each one's best-score
// key and the handle of its score collection.
struct ScoreGame {
  // Matched by its text wherever it is looked up, not by its address.
  const char* bestScoreKey;
  std::string_view collectionName;
  // A pointer to the member, not a copy of the handle: the table is fixed at compile time, while
  // the handles are filled only at run time in onStoreReady.
  CollectionRef FireStoreManager::*collection;
};
constexpr ScoreGame kScoreGames[] = {
    {hub::keys::kSkyhoopHighscore, platform::kSkyhoopScores, &FireStoreManager::skyhoop},
    {hub::keys::kSplashrunHighscore, platform::kSplashrunScores, &FireStoreManager::splashrun},
    {hub::keys::kLanedashHighscore, platform::kLanedashScores, &FireStoreManager::lanedash}};

// The log line of a run's answer.
std::string runAnswerLine(const platform::RunResult& result) {
  switch (result.state) {
    case platform::RunState::Verified:
      return "Skor doğrulandı " + result.documentId + " " + std::to_string(result.score);
    case platform::RunState::Refused:
      return "Skor doğrulanamadı " + result.documentId + ": " + result.reason;
    // Pending leaves the switch for the line at the end, which also serves a state outside the
    // three cases.
    case platform::RunState::Pending:
      break;
  }
  return "Skor doğrulama bekliyor " + result.documentId;
}

}  // namespace

// A linear search through the game table; the two keys are compared as text because one side is a
// string_view.
std::string_view scoreCollectionOfBest(std::string_view bestScoreKey) {
  for (const ScoreGame& game : kScoreGames) {
    if (game.bestScoreKey == bestScoreKey) return game.collectionName;
  }
  return {};
}

// The field names are a contract with the lookups: NicknameCheck filters on "nickname", and
// GetPreviousNickname filters on "email" and reads "nickname" back. Renaming one here alone would
// make those queries find nothing.
platform::Fields FireStoreManager::fsUsers::toDistionary() const {
  return {{"email", email},
          {"nickname", nickname},
          {"userid", userid},
          {"referencecode", referencecode},
          {"regtime", regtime}};
}

// NewRanking orders by "score" and shows "nickname" and "score", and it skips the other two by
// name. A field added here would be written to the log there unless it is skipped as well.
platform::Fields FireStoreManager::gameScore::toDistionary() const {
  return {{"nickname", nickname}, {"email", email}, {"score", score}, {"gametime", gametime}};
}

FireStoreManager* FireStoreManager::Instance(engine::Runtime& runtime) {
  return hub::instanceOf<FireStoreManager>(runtime);
}

void FireStoreManager::awake() {
  hub::claimInstance(*this, hub::Duplicate::RemoveObject, true);
}

void FireStoreManager::start() {
  // A second manager stops here, so only the registered one schedules the set-up and touches the
  // saved sign-in.
  if (Instance(runtime()) != this) return;
  // Done before the set-up is scheduled, so a refused sign-in is already forgotten by the time the
  // store opens.
  forgetLostSignIn();
  invoke(
      "SetupFirebase", [this] { SetupFirebase(); }, kSetupDelaySeconds);
}

// A device whose saved sign-in the cloud refused (expired, or unknown to it) is signed out, so the
// games show the sign-up state instead of sending scores the store would refuse. A cloud that
// cannot be reached at start signs nobody out.
void FireStoreManager::forgetLostSignIn() {
  engine::Runtime& rt = runtime();
  auto* auth = rt.service<platform::Auth>();
  if (!auth || !auth->savedSignInRefused() || !rt.settings().hasKey(hub::keys::kLoggedIn)) return;
  // Only the signed-in mark goes. The nickname, the email and the bests stay, and since
  // completeSignIn treats a missing mark as a first sign-in, the next sign-in sends the stored
  // bests and kept runs again.
  rt.settings().deleteKey(hub::keys::kLoggedIn);
  rt.log().warning("The saved sign-in is no longer valid: signed out until the player signs in again");
}

void FireStoreManager::update() {
  // A developer shortcut: the B key asks for the Skyhoop ranking, and only when the configuration
  // turns developer keys on.
  if (hub::config(runtime()).developerKeys && runtime().input().keyDown(engine::Key::B)) NewRanking(skyhoop);
}

void FireStoreManager::SetupFirebase() {
  engine::Runtime& rt = runtime();
  auto* cloud = rt.service<platform::CloudPlatform>();
  if (!cloud) {
    rt.log().error("No cloud platform: the cloud store stays closed");
    return;
  }
  // The answer comes on a worker thread: it only hands the set-up to the main thread.
  base::MainQueue* mainQueue = &rt.mainQueue();
  // The Ref is copied into both callbacks but tested only on the main thread, just before use, as
  // the manager may be removed while the answer is on its way.
  engine::Ref<FireStoreManager> self(this);
  // The status is not looked at: whether the store opens depends on onStoreReady finding a
  // document store service.
  cloud->checkDependencies([mainQueue, self](platform::DependencyStatus) {
    mainQueue->post([self] {
      if (self) self->onStoreReady();
    });
  });
}

void FireStoreManager::onStoreReady() {
  engine::Runtime& rt = runtime();
  // The pointer is set before the handles, and the handles only when it is not null, so on this
  // path a filled handle implies an open store.
  fsDB = rt.service<platform::DocumentStore>();
  if (!fsDB) {
    rt.log().error("No cloud document store: scores, nicknames and rankings stay offline");
    return;
  }
  // The handles must be named before the three reads below, since each of those returns at once
  // when it meets an empty handle.
  users = {"users"};
  forceupdate = {"forceupdate"};
  remainingtime = {"remainingtime"};
  skyhoop = {std::string(platform::kSkyhoopScores)};
  splashrun = {std::string(platform::kSplashrunScores)};
  lanedash = {std::string(platform::kLanedashScores)};
  prizeSetting = {platform::kPrizesCollection};
  ForceUpdate();
  RemainingTime();
  ReadPrizes();
}

// Builds the record of a new player from the sign-up fields and the device id. Register calls it
// once the account exists and has its display name; a missing form stops it, while a missing field
// or device just leaves that value empty.
void FireStoreManager::CreateUserInformations() {
  engine::Runtime& rt = runtime();
  FirebaseAuthWithMail* form = FirebaseAuthWithMail::Instance(rt);
  if (!form) {
    rt.log().warning("No sign-up screen: the user record cannot be written");
    return;
  }
  fsUsers user;
  if (auto* device = rt.service<platform::Device>()) user.userid = device->uniqueId();
  if (form->usernameRegisterField) user.nickname = form->usernameRegisterField->text();
  if (form->emailRegisterField) user.email = form->emailRegisterField->text();
  // A form without the reference code field is treated like one where the field was left blank.
  std::string code = form->referenceCodeRegisterField ? form->referenceCodeRegisterField->text() : "";
  if (code.empty()) {
    // Null and not "", so the record tells a player who gave no code from one whose code is text.
    user.referencecode = platform::Null{};
  } else {
    user.referencecode = std::move(code);
  }
  // The nickname is used twice, as the id of the document and as a field in it, because the check
  // queries the field.
  fsAddNewUser(user.nickname, user.toDistionary());
}

// The play time is worked out before submitScore looks at the sign-in. A best made while signed
// out therefore still gets its time stored, ready for the first sign-in to send; the other two
// games work the same way.
void FireStoreManager::CreateSkyhoopScore() {
  submitScore(hub::keys::kSkyhoopHighscore, skyhoop,
              bestPlayTime(runtime(), hub::keys::kSkyhoopHighscore, TimedGame::Skyhoop));
}

void FireStoreManager::CreateLanedashScore() {
  submitScore(hub::keys::kLanedashHighscore, lanedash,
              bestPlayTime(runtime(), hub::keys::kLanedashHighscore, TimedGame::Lanedash));
}

void FireStoreManager::CreateSplashrunScore() {
  submitScore(hub::keys::kSplashrunHighscore, splashrun,
              bestPlayTime(runtime(), hub::keys::kSplashrunHighscore, TimedGame::Splashrun));
}

// Builds the score record from the settings alone, so the best must be stored before this is
// called. With nobody signed in it returns without a word, since playing signed out is a normal
// state and not an error.
void FireStoreManager::submitScore(const char* bestScoreKey, const CollectionRef& collection,
                                   std::int32_t gametime) {
  base::Settings& settings = runtime().settings();
  if (settings.getInt(hub::keys::kLoggedIn, 0) != 1) return;
  gameScore score;
  score.nickname = settings.getString(hub::keys::kUsername);
  // The nickname becomes the document id, so without one there is no place to write the score.
  if (score.nickname.empty()) return;
  score.email = settings.getString(hub::keys::kEmail);
  score.score = settings.getInt(bestScoreKey, 0);
  score.gametime = gametime;
  // The nickname is the id in the game's own collection, which gives a player one score document
  // per game.
  fsAddNewScore(score.nickname, score.toDistionary(), collection);
}

void FireStoreManager::runKept(std::string_view collection) {
  for (const ScoreGame& game : kScoreGames) {
    // A name that belongs to no game in the table matches nothing, and nothing is sent.
    if (game.collectionName == collection) sendKeptRun(game.bestScoreKey, this->*game.collection);
  }
}

void FireStoreManager::sendKeptRuns() {
  for (const ScoreGame& game : kScoreGames) {
    // A game without a stored best is passed over. Without this test its best would read as 0.
    if (runtime().settings().hasKey(game.bestScoreKey))
      sendKeptRun(game.bestScoreKey, this->*game.collection);
  }
}

// Sends the replay behind a stored best so that the store can verify it. It goes out under the
// same collection and nickname as the score document, which is how the two belong together.
void FireStoreManager::sendKeptRun(const char* bestScoreKey, const CollectionRef& collection) {
  engine::Runtime& rt = runtime();
  base::Settings& settings = rt.settings();
  const auto* runs = rt.service<KeptRuns>();
  const std::string nickname = settings.getString(hub::keys::kUsername);
  // The same conditions as for a score, plus a service that keeps runs; a device lacking one of
  // them skips the run quietly.
  if (settings.getInt(hub::keys::kLoggedIn, 0) != 1 || nickname.empty() || !runs) return;
  if (!fsDB || !collection) {
    rt.log().warning("Kayıt gönderilemedi the cloud store is not set up yet");
    return;
  }
  // With a stored best of 40, a kept run of 40 is sent. If the best has been reset to 0, that same
  // run no longer matches and stays on the device.
  auto kept = runs->keptRun(collection.name);
  // Only the run that made the best the score document claims: a run kept before the best was
  // reset, or a best from before runs were kept, has no run of its own to send.
  if (!kept || kept->score != settings.getInt(bestScoreKey, 0)) return;
  // The callback captures the log and not the manager, so the answer is logged even when the
  // manager has gone; the log has to outlive the request.
  base::Log* log = &rt.log();
  fsDB->submitRun(collection.name, nickname, std::move(kept->replay),
                  [log](const platform::RunResult& result) {
                    // Two kinds of bad outcome are told apart: an error means the request itself
                    // failed, while Refused is a proper answer saying the run did not hold up.
                    // Both are warnings, and a run still waiting is plain information.
                    if (!result.ok()) {
                      log->warning("Kayıt gönderilemedi " + *result.error);
                    } else if (result.state == platform::RunState::Refused) {
                      log->warning(runAnswerLine(result));
                    } else {
                      log->info(runAnswerLine(result));
                    }
                  });
}

void FireStoreManager::fsAddNewUser(const std::string& nickname, platform::Fields userData) {
  engine::Runtime& rt = runtime();
  if (!fsDB || !users) {
    rt.log().warning("Kullanıcı oluşturulamadı the cloud store is not set up yet");
    return;
  }
  base::Log* log = &rt.log();
  // The nickname is the document id here too, so a second write under the same nickname addresses
  // the same document.
  fsDB->set(users.name, nickname, std::move(userData), [log](const platform::WriteResult& result) {
    if (!result.ok()) {
      log->warning("Kullanıcı oluşturulamadı " + *result.error);
    } else {
      log->info("Kullanıcı oluşturuldu " + result.documentId);
    }
  });
}

// Writes one score document. The callers in this class pass a handle by reference, and it is read
// now and not when the answer comes.
void FireStoreManager::fsAddNewScore(const std::string& nickname, platform::Fields userData,
                                     const CollectionRef& whichGameCollection) {
  engine::Runtime& rt = runtime();
  if (!fsDB || !whichGameCollection) {
    rt.log().warning("Skor gönderilemedi the cloud store is not set up yet");
    return;
  }
  base::Log* log = &rt.log();
  // A refused write (the store keeps the higher score) is a failure like any other: the
  // device's best stays as it is and the next new best is sent again.
  fsDB->set(
      whichGameCollection.name, nickname, std::move(userData), [log](const platform::WriteResult& result) {
        if (!result.ok()) {
          log->warning("Skor gönderilemedi " + *result.error);
        } else {
          // A pending result is a successful write whose score still waits to be verified, so it
          // is logged as sent with a note.
          log->info("Skor gönderildi " + result.documentId + (result.pending ? " (doğrulama bekliyor)" : ""));
        }
      });
}

// Puts the check back to "not asked, assume taken". Register goes on only when queryFinished is
// true and nicknameIsTaken is false, so after a reset no name passes without a new answer.
void FireStoreManager::resetNicknameCheck() {
  queryFinished = false;
  nicknameIsTaken = true;
  // With generation 3 at the time of asking, a reset makes it 4, and the answer that still carries
  // 3 is dropped in NicknameCheck.
  ++nicknameCheckGeneration_;
}

// Asks whether a user record with this nickname exists and, when none does, continues the sign-up
// itself. When the store is not ready queryFinished stays false, so the next press of the button
// asks again.
void FireStoreManager::NicknameCheck(const std::string& nickname) {
  engine::Runtime& rt = runtime();
  if (!fsDB || !users) {
    rt.log().warning("Kullanıcı bulunamadı sorgu gerçekleşemedi the cloud store is not set up yet");
    return;
  }
  platform::Query query{users.name, platform::Field{"nickname", nickname}};
  engine::Ref<FireStoreManager> self(this);
  // Copied before the request goes out; read inside the callback it would always equal the current
  // value and filter nothing.
  const std::uint64_t generation = nicknameCheckGeneration_;
  fsDB->query(std::move(query), [self, generation, nickname](const platform::QueryResult& result) {
    FireStoreManager* manager = self.get();
    // The nickname field changed since this check was asked: its answer is for another name.
    if (!manager || manager->nicknameCheckGeneration_ != generation) return;
    engine::Runtime& rt = manager->runtime();
    FirebaseAuthWithMail* form = FirebaseAuthWithMail::Instance(rt);
    // Must be set before RegisterButton is pressed below. Register would otherwise find the check
    // unfinished and send the same query again, round and round.
    manager->queryFinished = true;
    // A failed query says nothing about the name, so nicknameIsTaken is left as it was and the
    // player sees a server error.
    if (!result.ok()) {
      rt.log().warning("Kullanıcı bulunamadı sorgu gerçekleşemedi " + *result.error);
      if (form && form->statusRegisterText) form->statusRegisterText->text = "Sunucu hatası";
      return;
    }
    if (result.documents.empty()) {
      // Cleared before the press for the same reason: Register reads it to decide whether to
      // create the account.
      manager->nicknameIsTaken = false;
      if (form) form->RegisterButton();
      return;
    }
    manager->nicknameIsTaken = true;
    if (form && form->statusRegisterText) form->statusRegisterText->text = "Kullanıcı adı alındı";
    rt.log().info("Bu nickname kayıtlı : " + nickname);
  });
}

// Finds the nickname of an account that signs in on a device which does not know it, by searching
// the user records for the email. The answer comes later, so the caller cannot count on the
// nickname being stored when this returns.
void FireStoreManager::GetPreviousNickname() {
  engine::Runtime& rt = runtime();
  FirebaseAuthWithMail* form = FirebaseAuthWithMail::Instance(rt);
  if (!fsDB || !users || !form || !form->emailLoginField) {
    rt.log().warning("The nickname lookup cannot run: the cloud store or the sign-in screen is missing");
    return;
  }
  // The address as the signed-in account has it: accounts ignore letter case, the lookup does
  // not, so "Kartal@Example.org" typed for "kartal@example.org" would find no nickname, and the
  // device would never send a score.
  const std::string email = form->User ? form->User->email : form->emailLoginField->text();
  engine::Ref<FireStoreManager> self(this);
  fsDB->query({users.name, platform::Field{"email", email}}, [self](const platform::QueryResult& result) {
    // Failure leaves the nickname unset, and that is what makes completeSignIn try again at the
    // next sign-in.
    if (!self || !result.ok()) return;
    engine::Runtime& rt = self->runtime();
    // Every matching record is worked through; should several share the address, the last one read
    // decides the nickname.
    for (const platform::Document& document : result.documents) {
      for (const platform::Field& field : document.fields) {
        if (field.name != "nickname") continue;
        const std::string nickname = platform::toText(field.value);
        // From here on submitScore and sendKeptRun have a name to send under, and completeSignIn
        // stops asking.
        rt.settings().setString(hub::keys::kUsername, nickname);
        // The text of the field now, as the player may have typed on since the request.
        FirebaseAuthWithMail* form = FirebaseAuthWithMail::Instance(rt);
        if (form && form->emailLoginField)
          rt.settings().setString(hub::keys::kEmail, form->emailLoginField->text());
        for (NicknameDisplay* display : rt.findObjectsOfType<NicknameDisplay>())
          display->showNickname(nickname);
        rt.log().info("NICKNAME VERİTABANINDAN ÇEKİLDİ: " + nickname);
      }
    }
  });
}

// Reads ten score records for the ranking panel and, as a separate request, the player's own
// place. The two answers may come in either order, as they fill different labels.
void FireStoreManager::NewRanking(const CollectionRef& whichGameRank) {
  engine::Runtime& rt = runtime();
  if (!fsDB || !whichGameRank) {
    rt.log().warning("The ranking cannot be read: the cloud store is not set up yet");
    return;
  }
  // No filter, ordered by the score field, ten records at most.
  platform::Query query{whichGameRank.name, std::nullopt, std::string("score"), std::size_t{10}};
  engine::Ref<FireStoreManager> self(this);
  // Comes after the guard above on purpose: askOwnPlace uses the store without testing it.
  askOwnPlace(whichGameRank);
  fsDB->query(std::move(query), [self](const platform::QueryResult& result) {
    if (!self || !result.ok()) return;
    engine::Runtime& rt = self->runtime();
    // Looked up when the answer arrives, not when it was asked for; if the panel has closed
    // meanwhile, the records are only logged.
    RankCanvas* panel = RankCanvas::Instance(rt);
    // Text is added after what the label already holds. Nothing here clears a label, so the panel
    // must have emptied them before a ranking is asked for.
    const auto append = [](const engine::Ref<engine::Label>& label, const std::string& text) {
      if (label) label->text += text + "\n\n";
    };
    int i = 0;
    for (const platform::Document& document : result.documents) {
      for (const platform::Field& field : document.fields) {
        // Skipped before the log line as well as before the labels, so other players' addresses
        // are neither logged nor shown.
        if (field.name == "email" || field.name == "gametime") continue;
        const std::string text = platform::toText(field.value);
        rt.log().info(field.name + " " + text);
        if (!panel) continue;
        if (field.name == "nickname") {
          append(panel->rankingTexts[static_cast<std::size_t>(i)], text);
          // The index moves on with each nickname and stops at 3. The first three names get labels
          // 0, 1 and 2, and the fourth to tenth all gather in label 3, so rankingTexts needs at
          // least four entries. The scores share one label.
          if (i < 3) ++i;
        } else if (field.name == "score") {
          append(panel->scoreTexts, text);
        }
      }
    }
  });
}

void FireStoreManager::watchRun(std::string_view collection, const std::string& nickname) {
  engine::Runtime& rt = runtime();
  if (!fsDB || nickname.empty()) return;
  // The panel that is open now is the one told about a failure, even if another is shown by then;
  // the Ref turns empty if it is removed.
  engine::Ref<RankCanvas> panel(RankCanvas::Instance(rt));
  engine::Ref<FireStoreManager> self(this);
  fsDB->fetchRun(std::string(collection), nickname,
                 [self, panel, nickname](const platform::ReplayResult& result) {
                   if (!self) return;
                   engine::Runtime& rt = self->runtime();
                   // The log gets the nickname and the reason, the panel only the short line. It
                   // returns nothing, so "return say(...)" reports and leaves the callback in one
                   // step.
                   const auto say = [&](const char* line, const std::string& why) {
                     rt.log().warning(std::string(line) + " " + nickname + ": " + why);
                     if (panel) panel->placeText = line;
                   };
                   if (!result.ok()) return say("Kayıt bulunamadı", *result.error);
                   auto* viewer = rt.service<RunViewer>();
                   if (!viewer) return say("Kayıt oynatılamadı", "nothing here can play a run");
                   // show returns a reason when it cannot play the run and an empty value on
                   // success.
                   if (auto why = viewer->show(result.replay)) return say("Kayıt oynatılamadı", *why);
                   rt.log().info("Kayıt izlendi " + nickname);
                 });
}

// Precondition: fsDB is set, which NewRanking has checked. The best comes from the panel, and a
// best of 0 or less asks nothing and leaves the place line as it was.
void FireStoreManager::askOwnPlace(const CollectionRef& whichGameRank) {
  engine::Runtime& rt = runtime();
  RankCanvas* panel = RankCanvas::Instance(rt);
  if (!panel || rt.settings().getInt(hub::keys::kLoggedIn, 0) != 1) return;
  const std::int32_t best = panel->playerBest();
  if (best <= 0) return;
  engine::Ref<RankCanvas> shown(panel);
  base::Log* log = &rt.log();
  // The callback needs only the panel and the log, so it does not hold the manager.
  fsDB->rank(whichGameRank.name, best, [shown, log](const platform::RankResult& result) {
    if (!result.ok()) {
      log->warning("Sıra alınamadı " + *result.error);
      return;
    }
    if (shown) shown->placeText = placeLine(result.place);
  });
}

// Reads the published version and hands it to the GameManager. It is not compared with the running
// version here.
void FireStoreManager::ForceUpdate() {
  if (!fsDB || !forceupdate) return;
  engine::Ref<FireStoreManager> self(this);
  fsDB->query({forceupdate.name}, [self](const platform::QueryResult& result) {
    if (!self || !result.ok()) return;
    engine::Runtime& rt = self->runtime();
    hub::GameManager* manager = hub::GameManager::Instance(rt);
    for (const platform::Document& document : result.documents) {
      for (const platform::Field& field : document.fields) {
        if (field.name != "version") continue;
        const std::string text = platform::toText(field.value);
        const auto version = hub::parseDecimal(text);
        if (!version) {
          rt.log().warning("The published version '" + text + "' is not a decimal number");
          // Ends the whole reading, not just this field; newVersion keeps the value it had.
          return;
        }
        if (manager) manager->newVersion = *version;
        rt.log().info("YENİ SÜRÜM VAR: " + text);
      }
    }
  });
}

// Copies the published end times into the TimeManager number by number, then has it rebuild its
// dates. The numbers alone change no date: that happens in the two Create calls after each
// document.
void FireStoreManager::RemainingTime() {
  if (!fsDB || !remainingtime) return;
  engine::Ref<FireStoreManager> self(this);
  fsDB->query({remainingtime.name}, [self](const platform::QueryResult& result) {
    if (!self || !result.ok()) return;
    engine::Runtime& rt = self->runtime();
    TimeManager* clock = TimeManager::Instance(rt);
    if (!clock) {
      rt.log().warning("No TimeManager: the competition end time is not applied");
      return;
    }
    // One row ties a store field to its log label and to the member that receives it, so a further
    // date part needs only another row.
    struct Part {
      const char* field;
      const char* label;
      int TimeManager::*value;
    };
    static constexpr Part kParts[] = {{"year", "YIL: ", &TimeManager::year},
                                      {"month", "AY: ", &TimeManager::month},
                                      {"day", "GÜN: ", &TimeManager::day},
                                      {"hour", "SAAT: ", &TimeManager::hour},
                                      {"firstYear", "İLK OYUN YIL: ", &TimeManager::firstYear},
                                      {"firstMonth", "İLK OYUN AY: ", &TimeManager::firstMonth},
                                      {"firstDay", "İLK OYUN GÜN: ", &TimeManager::firstDay},
                                      {"firstHour", "İLK OYUN SAAT: ", &TimeManager::firstHour}};
    for (const platform::Document& document : result.documents) {
      bool firstGameGiven = false;
      for (const platform::Field& field : document.fields) {
        // Remembers whether the document has a field whose name starts with "first". One is enough
        // to have the first game's date rebuilt below.
        firstGameGiven = firstGameGiven || field.name.starts_with("first");
        const std::string text = platform::toText(field.value);
        rt.log().info(field.name + " " + text);
        for (const Part& part : kParts) {
          if (field.name != part.field) continue;
          const auto number = hub::parseInteger(text);
          if (!number) {
            rt.log().warning("The competition end time field " + field.name + " '" + text +
                             "' is not a number");
            // Leaves before this document's dates are rebuilt, so a date is never put together
            // from a document with an unreadable part.
            return;
          }
          clock->*part.value = *number;
          rt.log().info(part.label + text);
        }
      }
      // Rebuilt once the whole document is read: rebuilt field by field, a valid end time such as
      // 31 May would fail halfway whenever the day came before the month and the month held
      // before had 30 days.
      if (!clock->CreateDatabaseDate()) {
        rt.log().warning("The competition end time is not a valid date; the previous one stays");
        return;
      }
      // The first game keeps its fixed end unless the cloud gives one.
      if (firstGameGiven && !clock->CreateFirstGameDate()) {
        // Only the first game's date is affected; the competition end rebuilt just above remains
        // in force.
        rt.log().warning("The first game's end time is not a valid date; the previous one stays");
        return;
      }
    }
  });
}

// Takes over the prize setting if the collection holds one and it can be read. In every other case
// `prizes` keeps what it held, which is the default until a read succeeds.
void FireStoreManager::ReadPrizes() {
  if (!fsDB || !prizeSetting) return;
  engine::Ref<FireStoreManager> self(this);
  fsDB->query({prizeSetting.name}, [self](const platform::QueryResult& result) {
    if (!self || !result.ok()) return;
    // The collection is read whole and the one document with the known id picked out; others in it
    // are ignored.
    const auto setting =
        std::find_if(result.documents.begin(), result.documents.end(),
                     [](const platform::Document& d) { return d.id == platform::kPrizesDocument; });
    if (setting == result.documents.end()) return;  // none set: the default stays
    engine::Runtime& rt = self->runtime();
    auto prizes = platform::readPrizes(setting->fields);
    if (!prizes) {
      rt.log().warning("The prize setting in the cloud is not valid; the default prizes are shown");
      return;
    }
    // Replaced before the labels are refreshed, so a label that reads `prizes` while refreshing
    // gets the new ones.
    self->prizes = std::move(*prizes);
    for (PrizeLabel* label : rt.findObjectsOfType<PrizeLabel>()) label->refresh();
  });
}

}  // namespace account
