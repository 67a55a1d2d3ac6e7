#pragma once

// The tags by which the ball tells what it touched, and the names the scenes give the objects
// that other components and the bot look up.
namespace skyhoop::tags {

inline constexpr const char* kObstacle = "Obstacle";
inline constexpr const char* kGround = "Ground";
inline constexpr const char* kCoin = "Coin";
inline constexpr const char* kBonus = "Bonus";
inline constexpr const char* kGemBonus = "GemBonus";

}  // namespace skyhoop::tags
