#pragma once

namespace engine {
class Runtime;
}

namespace splashrun {

// The scene "Splashrun": one run of the game, from its start panel and menu through the run to
// the game over. Restarting reloads it.
void buildSplashrunScene(engine::Runtime& runtime);

}  // namespace splashrun
