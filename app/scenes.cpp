#include "app/scenes.h"

#include "account/scenes.h"
#include "app/placeholder_scene.h"
#include "engine/runtime.h"
#include "lanedash/scenes.h"
#include "splashrun/scene.h"

namespace app {

void registerScenes(engine::SceneList& scenes) {
  scenes.add("Login", [](engine::Runtime& rt) { account::buildLoginScene(rt); });
  scenes.add("Start", [](engine::Runtime& rt) { buildComingSoonScene(rt, "Skyhoop", "MainMenu"); });
  for (const char* map : {"Map1", "Map2", "Map3"}) {
    scenes.add(map, [](engine::Runtime& rt) { buildComingSoonScene(rt, "Skyhoop", "Start"); });
  }
  scenes.add("MainMenu", lanedash::buildMainMenuScene);
  scenes.add("Main", lanedash::buildMainScene);
  scenes.add("Login 3", [](engine::Runtime& rt) { account::buildLoginScene(rt); });
  scenes.add("Login New", [](engine::Runtime& rt) { account::buildLoginScene(rt); });
  scenes.add("Splashrun", splashrun::buildSplashrunScene);
}

}  // namespace app
