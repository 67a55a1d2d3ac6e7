#pragma once

// The tags by which contacts tell blocks and bonuses apart, and the names other components
// look objects up by.
namespace lanedash::tags {

inline constexpr const char* kObstacle = "Obstacle";
inline constexpr const char* kBonus = "Bonus1";

inline constexpr const char* kGameManagerObject = "GameManager";
inline constexpr const char* kFloatingBonusTextObject = "FloatingBonusText";

}  // namespace lanedash::tags
