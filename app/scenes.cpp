#include "app/scenes.h"

#include "account/scenes.h"
#include "app/placeholder_scene.h"
#include "app/world3d_scene.h"
#include "engine/runtime.h"
#include "lanedash/scenes.h"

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
  scenes.add("Splashrun", [](engine::Runtime& rt) { buildComingSoonScene(rt, "Splashrun", "MainMenu"); });
  scenes.add("World3D", buildWorld3DScene);
}

}  // namespace app
