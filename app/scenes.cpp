#include "app/scenes.h"

#include "account/ui_manager.h"
#include "app/placeholder_scene.h"
#include "engine/runtime.h"
#include "hub/config.h"
#include "hub/decimal.h"
#include "hub/game_manager.h"
#include "hub/settings_keys.h"

namespace app {

namespace {
void buildLogin(engine::Runtime& rt) {
  auto& manager = rt.createObject("GameManager").add<hub::GameManager>();
  manager.firstGameHighScorePlayerPrefs = hub::keys::kLanedashHighscore;
  manager.secondGameHighScorePlayerPrefs = hub::keys::kSplashrunHighscore;
  manager.newVersion = hub::parseDecimal(hub::config(rt).appVersion).value_or(0);
  rt.createObject("UIManager").add<account::UIManager>();
  buildComingSoonScene(rt, "Giriş", "MainMenu");
}
}  // namespace

void registerScenes(engine::SceneList& scenes) {
  scenes.add("Login", buildLogin);
  scenes.add("Start", [](engine::Runtime& rt) { buildComingSoonScene(rt, "Skyhoop", "MainMenu"); });
  for (const char* map : {"Map1", "Map2", "Map3"}) {
    scenes.add(map, [](engine::Runtime& rt) { buildComingSoonScene(rt, "Skyhoop", "Start"); });
  }
  scenes.add("MainMenu", [](engine::Runtime& rt) { buildComingSoonScene(rt, "Lanedash", "Main"); });
  scenes.add("Main", [](engine::Runtime& rt) { buildComingSoonScene(rt, "Lanedash", "MainMenu"); });
  scenes.add("Login 3", buildLogin);
  scenes.add("Login New", buildLogin);
  scenes.add("Splashrun", [](engine::Runtime& rt) { buildComingSoonScene(rt, "Splashrun", "MainMenu"); });
}

}  // namespace app
