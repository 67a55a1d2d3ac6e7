// The run manager's buttons around a run: the start panel with the version gate, the main
// menu, the pause panel and the rewards after a watched video.
#include "account/fire_store_manager.h"
#include "engine/runtime.h"
#include "hub/config.h"
#include "hub/game_manager.h"
#include "hub/settings_keys.h"
#include "splashrun/audio_manager.h"
#include "splashrun/level_manager_script.h"
#include "splashrun/services.h"

namespace splashrun {

namespace {
// An unset reference is skipped, so a scene that leaves out one of these panels or buttons still
// runs the rest of a handler.
void show(const engine::Ref<engine::Object>& object, bool shown) {
  if (object) object->setActive(shown);
}

void openPage(engine::Runtime& rt, const std::string& address) {
  if (auto* phone = device(rt)) phone->openUrl(address);
}
}  // namespace

// The comparison is strict: version 3 against 4 shows the force-update panel and leaves
// Start_Panel as it was, while 4 against 4, or no GameManager at all, hides Start_Panel.
void Level_Manager_Script::Start_Panels() {
  const hub::GameManager* game = hub::GameManager::Instance(runtime());
  if (game && game->currentVersion < game->newVersion) {
    show(ForceUpdatePanel, true);
  } else {
    show(Start_Panel, false);
  }
}

void Level_Manager_Script::Guncelle() {
  openPage(runtime(), hub::config(runtime()).storePageUrl);
}

void Level_Manager_Script::OpenInstagram() {
  openPage(runtime(), hub::config(runtime()).socialPageUrl);
}

// Setting Is_Start is what lets Pause_Keys react, and it makes the runner stop dancing after a
// wall hit.
void Level_Manager_Script::Click_Play_Button() {
  Is_Start = true;
  Is_Click_Shop_Button = false;
  show(Play_Panel, false);
  show(Run_Hud, true);
  if (!Is_Passed_Tutorial) show(Tutorial_Image, true);
  // At most one bonus button ends up shown: with the flag set and index 2 it is the third, and
  // with the flag clear all are hidden.
  for (int i = 0; i < static_cast<int>(Bonus_Character_Buttons.size()); ++i) {
    show(Bonus_Character_Buttons[static_cast<std::size_t>(i)],
         Is_CliCK_Bonus_Button && i == Bonus_Character_Index);
  }
  show(Adds_Panel, false);
}

void Level_Manager_Script::Click_Shop_Button() {
  Is_Start = false;
  Is_Click_Shop_Button = true;
  show(Play_Panel, false);
  show(Shop_Panel, true);
}

void Level_Manager_Script::Click_Yarisma_Button() {
  show(Yarisma_Button, false);
  show(Odul_Button, true);
}

void Level_Manager_Script::return_back() {
  show(Yarisma_Button, true);
  show(Odul_Button, false);
}

void Level_Manager_Script::OdullerButton() {
  show(oneToTenPrizesPanel, true);
  showInterstitial();
}

void Level_Manager_Script::PrizeButtons(int i) {
  // A negative index must be turned away before the cast, since -1 as std::size_t would become a
  // huge child index.
  if (!prizesParent || i < 0) return;
  // Prizes shown by earlier calls stay active; only the chosen child is touched.
  if (engine::Object* prize = prizesParent->child(static_cast<std::size_t>(i))) prize->setActive(true);
}

void Level_Manager_Script::RankButton() {
  yesWatchAdForRankButton();
}

void Level_Manager_Script::yesWatchAdForRankButton() {
  show(RankPanel, true);
  show(MenuPanel, false);
  show(rankForWatchAdPanel, false);
  if (auto* store = account::FireStoreManager::Instance(runtime())) store->NewRanking(store->splashrun);
  showInterstitial();
}

void Level_Manager_Script::RegisterButton() {
  // Only the key's presence counts, whatever value is stored under it. The early return skips both
  // the ad and the scene change.
  if (runtime().settings().hasKey(hub::keys::kLoggedIn)) {
    show(zatenGirisYaptinPanel, true);
    return;
  }
  showInterstitial();
  runtime().loadScene("Login New");
}

void Level_Manager_Script::OpenRegisterScene() {
  runtime().loadScene("Login New");
}

// The music is silenced through its volume, not stopped, and Open_Voice sets it to full. The two
// icons swap even when there is no audio manager.
void Level_Manager_Script::Close_Voice() {
  show(Voice_Turn_Off, true);
  show(Voice_Turn_On, false);
  if (audio_man && audio_man->Background_Music) audio_man->Background_Music->volume = 0;
}

void Level_Manager_Script::Open_Voice() {
  show(Voice_Turn_Off, false);
  show(Voice_Turn_On, true);
  if (audio_man && audio_man->Background_Music) audio_man->Background_Music->volume = 1;
}

void Level_Manager_Script::Pause() {
  // A game already stopped (by a hit, behind the game-over panel) has nothing to pause: the
  // pause panel's "DEVAM ET" would set it running again.
  if (runtime().timeScale() == 0 && !(Pause_Panel && Pause_Panel->activeSelf())) return;
  show(Pause_Panel, true);
  // Zero is also what a game over sets, so an active Pause_Panel is what marks a pause.
  runtime().setTimeScale(0);
}

void Level_Manager_Script::Continue_Game_OnPause() {
  runtime().setTimeScale(1);
  show(Pause_Panel, false);
}

// Goes on only once the reward callback fires; without an ad service the game stays paused. The
// callback holds a Ref and tests it, because this object may be gone by the time the video ends.
void Level_Manager_Script::continue_game() {
  auto* ads = advertising(runtime());
  if (!ads) return;
  ads->showRewarded([self = engine::Ref<Level_Manager_Script>(this)](const platform::Reward&) {
    if (self) self->continue_game_reward();
  });
}

void Level_Manager_Script::continue_game_reward() {
  runtime().setTimeScale(1);
  show(Pause_Panel, false);
}

void Level_Manager_Script::Pause_Restart() {
  showBanner();
  runtime().reloadScene();
}

void Level_Manager_Script::MultipleScoreButton() {
  auto* ads = advertising(runtime());
  if (!ads) return;
  ads->showRewarded([self = engine::Ref<Level_Manager_Script>(this)](const platform::Reward&) {
    if (self) self->MultipleScore_Reward();
  });
}

// The order matters: the score is tripled first, so 120 is committed as 360, and the commit comes
// before the reload starts the scene again.
void Level_Manager_Script::MultipleScore_Reward() {
  High_Score_Count *= 3;
  commitBestScore();
  runtime().reloadScene();
  showBanner();
}

}  // namespace splashrun
