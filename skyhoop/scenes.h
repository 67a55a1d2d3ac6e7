#pragma once

namespace engine {
class Runtime;
}

namespace skyhoop {

// The Skyhoop menu scene "Start": best score, nickname, play, the cosmetics shop, ranking,
// rewards, sign-up, sound, the store and social pages and the way back to the Lanedash menu.
void buildMenuScene(engine::Runtime& runtime);

// A round scene of map 1, 2 or 3: sky layers, the ball with its wings and looks, the course
// spawner, the camera with its follower and removers, and the round's screen (score, timer bars,
// pause, start overlay and the game-over panel).
void buildRoundScene(engine::Runtime& runtime, int map);

// The screen's world: half the visible height, and the half-width of a portrait view.
inline constexpr float kRoundViewHalfHeight = 6.5f;
inline constexpr float kRoundViewHalfWidth = kRoundViewHalfHeight * 1080.0f / 1920.0f;

}  // namespace skyhoop
