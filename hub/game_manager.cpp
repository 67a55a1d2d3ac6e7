#include "hub/game_manager.h"

#include "engine/runtime.h"
#include "hub/config.h"
#include "hub/decimal.h"
#include "hub/settings_keys.h"
#include "hub/single_instance.h"

namespace hub {

GameManager* GameManager::Instance(engine::Runtime& runtime) {
  return instanceOf<GameManager>(runtime);
}

void GameManager::awake() {
  if (!claimInstance(*this, Duplicate::RemoveComponent, true)) return;
  engine::Runtime& rt = runtime();
  // The app checks its version string at start-up, so a value that does not parse never gets here;
  // should it, the version stays 0 and the gate stays open rather than locking the player out.
  const std::string& version = config(rt).appVersion;
  if (auto parsed = parseDecimal(version)) {
    currentVersion = *parsed;
  } else {
    rt.log().error("App version '" + version + "' is not a decimal number");
  }
  currentGame = rt.settings().getInt(keys::kCurrentGame, 0);
  if (currentGame == 0) {
    currentHighScorePlayerPrefsName = firstGameHighScorePlayerPrefs;
  } else if (currentGame == 1) {
    currentHighScorePlayerPrefsName = secondGameHighScorePlayerPrefs;
  }
}

}  // namespace hub
