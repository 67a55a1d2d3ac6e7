/*
 * Ties scene names to the functions that build them, and game names to where their scores are
 * kept. registerScenes fills the list it is handed; the other functions are plain lookups. The
 * names in playScenes repeat names registered here, so a rename has to be made in both.
 */
#include "app/scenes.h"

#include <string>

#include "account/scenes.h"
#include "app/world3d_scene.h"
#include "engine/runtime.h"
#include "hub/settings_keys.h"
#include "lanedash/scenes.h"
#include "platform/cloud/competition_games.h"
#include "skyhoop/scenes.h"
#include "splashrun/scene.h"

namespace app {

void registerScenes(engine::SceneList& scenes) {
  scenes.add("Login", [](engine::Runtime& rt) { account::buildLoginScene(rt); });
  scenes.add("Start", skyhoop::buildMenuScene);
  for (int map = 1; map <= 3; ++map) {
    // The copy of map gives each builder its own number, so Map2 builds round 2 whenever it is
    // called.
    scenes.add("Map" + std::to_string(map),
               [map](engine::Runtime& rt) { skyhoop::buildRoundScene(rt, map); });
  }
  scenes.add("MainMenu", lanedash::buildMainMenuScene);
  scenes.add("Main", lanedash::buildMainScene);
  scenes.add("Login 3", [](engine::Runtime& rt) { account::buildLoginScene(rt); });
  scenes.add("Login New", [](engine::Runtime& rt) { account::buildLoginScene(rt); });
  scenes.add("Splashrun", splashrun::buildSplashrunScene);
  scenes.add("World3D", buildWorld3DScene);
}

const char* bestScoreKey(const std::string& game) {
  if (game == "skyhoop") return hub::keys::kSkyhoopHighscore;
  if (game == "lanedash") return hub::keys::kLanedashHighscore;
  // Any other name, even an empty one, ends up here, so a new game needs its own line above.
  return hub::keys::kSplashrunHighscore;
}

std::string scoreCollection(const std::string& game) {
  if (game == "skyhoop") return std::string(platform::kSkyhoopScores);
  if (game == "lanedash") return std::string(platform::kLanedashScores);
  return std::string(platform::kSplashrunScores);
}

std::map<std::string, std::string> playScenes() {
  return {{"Map1", "skyhoop"},
          {"Map2", "skyhoop"},
          {"Map3", "skyhoop"},
          {"Main", "lanedash"},
          {"Splashrun", "splashrun"}};
}

}  // namespace app
