#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "account/collection_ref.h"
#include "engine/component.h"
#include "platform/cloud/document_store.h"
#include "platform/cloud/prize_setting.h"
#include "platform/cloud/value.h"

namespace account {

// All traffic with the cloud document store: the collection handles, the user record of a
// new player, the score submissions of the three games, the nickname check and lookup, the
// ranking and the two competition values (newest version, end time). One per process; a
// second one removes its whole object.
class FireStoreManager : public engine::Component {
 public:
  // The user record written at sign-up.
  struct fsUsers {
    std::string email;
    std::string nickname;
    std::string userid;
    platform::Value referencecode;  // a string, or null when no code was given
    platform::Value regtime = platform::ServerTimestamp{};

    platform::Fields toDistionary() const;
  };

  // The score record of one game.
  struct gameScore {
    std::string nickname;
    std::string email;
    std::int32_t score = 0;
    std::int32_t gametime = 0;

    platform::Fields toDistionary() const;
  };

  static FireStoreManager* Instance(engine::Runtime& runtime);

  platform::DocumentStore* fsDB = nullptr;
  CollectionRef users;
  CollectionRef forceupdate;
  CollectionRef remainingtime;
  CollectionRef skyhoop;
  CollectionRef splashrun;
  CollectionRef lanedash;
  CollectionRef prizeSetting;
  // The competition's prizes as the cloud last said; the default until it has.
  platform::Prizes prizes = platform::defaultPrizes();
  bool nicknameIsTaken = true;
  bool queryFinished = false;

  void awake() override;
  void start() override;
  void update() override;

  void SetupFirebase();
  void CreateUserInformations();
  void CreateSkyhoopScore();
  void CreateLanedashScore();
  void CreateSplashrunScore();
  // The run the device has just kept of a game's best (the game whose scores are in
  // `collection`): sent to be verified for the signed-in player when it is the run of the stored
  // best, the best its score document claims.
  void runKept(std::string_view collection);
  // Sends the kept run of each game's stored best (the first sign-in on a device sends them after
  // the bests; a best from before runs were kept has none and stays a claim).
  void sendKeptRuns();
  void fsAddNewUser(const std::string& nickname, platform::Fields userData);
  void fsAddNewScore(const std::string& nickname, platform::Fields userData,
                     const CollectionRef& whichGameCollection);
  void NicknameCheck(const std::string& nickname);
  // Forgets the last nickname check, and any answer still on its way.
  void resetNicknameCheck();
  void GetPreviousNickname();
  void NewRanking(const CollectionRef& whichGameRank);
  // Fetches the ranked run of `nickname` in the game whose scores are in `collection` and shows
  // it (see RunViewer); a run that cannot be had says so on the ranking panel.
  void watchRun(std::string_view collection, const std::string& nickname);
  void ForceUpdate();
  void RemainingTime();
  // Reads the prize setting and shows it on every prize panel.
  void ReadPrizes();

 private:
  // Asks the store the place of the device's best in the game, for the ranking panel (nothing
  // when no one is signed in or the device has no score).
  void askOwnPlace(const CollectionRef& whichGameRank);
  void submitScore(const char* bestScoreKey, const CollectionRef& collection, std::int32_t gametime);
  void sendKeptRun(const char* bestScoreKey, const CollectionRef& collection);
  void onStoreReady();
  void forgetLostSignIn();
  // Bumped by resetNicknameCheck, so an answer to an earlier check is not taken for the new one.
  std::uint64_t nicknameCheckGeneration_ = 0;
};

// The score collection of the game whose best is kept under `bestScoreKey` (empty for no game's).
std::string_view scoreCollectionOfBest(std::string_view bestScoreKey);

}  // namespace account
