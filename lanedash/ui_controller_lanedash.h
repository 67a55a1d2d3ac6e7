#pragma once

#include <string>

#include "account/nickname_display.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/label.h"

namespace lanedash {

// The Lanedash menu: best score, nickname, competition countdown and the menu's controls.
// A nickname found in the cloud at sign-in is shown as soon as it arrives.
class UIController_Lanedash : public engine::Component, public account::NicknameDisplay {
 public:
  engine::Ref<engine::Label> highscoreText;
  engine::Ref<engine::Label> nicknameText;
  engine::Ref<engine::Label> newGameTimerText;
  // True once the menu has shown its opening interstitial in this run of the app.
  static bool& oneAd(engine::Runtime& runtime);
  engine::Ref<engine::Object> zatenGirisYaptinPanel;

  void start() override;
  void update() override;
  void showNickname(const std::string& nickname) override;

  void KaydolButton();
  void KayitSceneAc();
  void SiralamaButton();
  void OdullerButton();
  void Guncelle();
  void OpenInstagram();
  void LoadGameForKaydolmadinExitButton();

 private:
  void showInterstitial();
  void openPage(const std::string& address, const char* what);
};

}  // namespace lanedash
