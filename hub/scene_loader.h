#pragma once

#include <string>

#include "engine/component.h"
#include "engine/ref.h"

namespace hub {

// Scene navigation for buttons, with the hub's two gates in front of the play scene "Main":
// the version gate (an out-of-date app shows the update panel) and, from "MainMenu", the
// sign-up gate (a device without "LoggedIn" shows the not-signed-up panel).
class SceneLoader : public engine::Component {
 public:
  std::string sceneName = "MainMenu";
  bool whenAwaking = false;
  engine::Ref<engine::Object> ForceUpdatePanel;
  engine::Ref<engine::Object> KaydolmadinPanel;

  void awake() override;
  void goToScene(const std::string& sceneName);
  // Stores one waiting extra life for the next Lanedash game, then loads the scene.
  void extraLife(const std::string& sceneName);
};

// Opens the current game's menu: "MainMenu" when "currentGame" is 0 or 1, otherwise nothing.
void loadCurrentGame(engine::Runtime& runtime);

}  // namespace hub
