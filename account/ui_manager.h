#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace hub {
class GameManager;
}

namespace account {

// The sign-in scene's screen manager: skips the sign-in scene on the first start of the
// process (opening the current game's menu), and switches between the sign-in, the sign-up and
// the new-password areas.
class UIManager : public engine::Component {
 public:
  // The registered instance; a new sign-in scene's UIManager takes the place of a removed one.
  static UIManager* Instance(engine::Runtime& runtime);
  // 0 until the first UIManager of the process is created.
  static int& firstOpen(engine::Runtime& runtime);

  engine::Ref<hub::GameManager> gameManager;
  engine::Ref<engine::Object> loginArea;
  engine::Ref<engine::Object> registerArea;
  engine::Ref<engine::Object> resetArea;
  engine::Ref<engine::Object> rankingArea;

  void awake() override;
  // Empties both status lines of the sign-in screen.
  void start() override;

  void LoadCurrentGame();
  void CloseRegistration();
  // Shows the sign-in area and clears its status line.
  void BackToLoginAreaButton();
  // Shows the sign-up area and clears its status line.
  void BackToRegisterAreaButton();
  // "Şifremi Unuttum": shows the new-password area with the e-mail typed for the sign-in, and
  // clears its status line.
  void ToResetAreaButton();
};

}  // namespace account
