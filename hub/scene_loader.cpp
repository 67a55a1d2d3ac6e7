/*
 * Loads scenes for buttons, putting the version check before the sign-up check on the way to
 * "Main". A gate that closes shows its panel and returns without loading; other targets load
 * directly.
 */
#include "hub/scene_loader.h"

#include "engine/runtime.h"
#include "hub/game_manager.h"
#include "hub/settings_keys.h"

namespace hub {

namespace {
void show(engine::Runtime& runtime, const engine::Ref<engine::Object>& panel, const char* what) {
  if (panel) {
    panel->setActive(true);
  } else {
    // The caller still returns after this, so a missing panel does not open the gate.
    runtime.log().warning(std::string("The ") + what + " panel is missing from this screen");
  }
}
}  // namespace

void SceneLoader::awake() {
  if (whenAwaking) runtime().loadScene(sceneName);
}

void SceneLoader::goToScene(const std::string& target) {
  engine::Runtime& rt = runtime();
  if (target == "Main") {
    if (GameManager* manager = GameManager::Instance(rt)) {
      // 1.0 against 1.2 stops here; while newVersion is still 0, version 1.0 passes.
      if (manager->currentVersion < manager->newVersion) {
        show(rt, ForceUpdatePanel, "update");
        return;
      }
    } else {
      rt.log().error("No GameManager: the version gate cannot be checked");
    }
    if (!rt.settings().hasKey(keys::kLoggedIn) && rt.activeSceneName() == "MainMenu") {
      show(rt, KaydolmadinPanel, "not-signed-up");
      return;
    }
  }
  rt.loadScene(target);
}

void SceneLoader::extraLife(const std::string& target) {
  // Stored before the load so the new scene can read it; repeated calls leave 1, not a sum.
  runtime().settings().setInt(keys::kPlayerExtraLife, 1);
  runtime().loadScene(target);
}

void loadCurrentGame(engine::Runtime& runtime) {
  int current = runtime.settings().getInt(keys::kCurrentGame, 0);
  if (current == 0 || current == 1) runtime.loadScene("MainMenu");
}

}  // namespace hub
