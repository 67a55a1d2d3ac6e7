#pragma once

namespace engine {
class Runtime;
}

namespace lanedash {

// The Lanedash menu scene "MainMenu": best score, nickname, countdown, the two shop lists,
// ranking, sign-up, rewards, store and social pages, and the way into the other games.
void buildMainMenuScene(engine::Runtime& runtime);

// The Lanedash play scene "Main": the play field, the spawner with its shapes, the character,
// and the start, pause and game-over panels.
void buildMainScene(engine::Runtime& runtime);

}  // namespace lanedash
