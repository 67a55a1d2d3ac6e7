#pragma once

#include <map>
#include <string>

namespace engine {
class SceneList;
}

namespace app {

// The build list of the hub, by index:
//   0 "Login" (the sign-in scene; carries the persistent components), 1 "Start" (Skyhoop menu),
//   2-4 "Map1".."Map3" (Skyhoop maps), 5 "MainMenu" (Lanedash menu), 6 "Main" (Lanedash play),
//   7 "Login 3", 8 "Login New" (sign-in scenes reached from Lanedash and Splashrun), 9 "Splashrun".
void registerScenes(engine::SceneList& scenes);

// The play scenes (whose runs are recorded), each with its game's name.
std::map<std::string, std::string> playScenes();
// The settings key of a game's best score.
const char* bestScoreKey(const std::string& game);
// The cloud collection of a game's scores (Splashrun's is "splashrun2").
std::string scoreCollection(const std::string& game);

}  // namespace app
