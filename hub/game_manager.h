#pragma once

#include <string>

#include "engine/component.h"

namespace hub {

// The app-wide record of the app's version, the newest published version, the current
// competition game and the settings key of that game's best score. One per process.
class GameManager : public engine::Component {
 public:
  static GameManager* Instance(engine::Runtime& runtime);

  float currentVersion = 0;
  float newVersion = 0;
  int currentGame = 0;
  std::string currentHighScorePlayerPrefsName;
  std::string firstGameSceneName;
  std::string secondGameSceneName;
  std::string firstGameHighScorePlayerPrefs;
  std::string secondGameHighScorePlayerPrefs;

  void awake() override;
};

}  // namespace hub
