#pragma once

// The tags by which the runner and the enemies tell what they touched, and the names that
// components look objects up by.
namespace splashrun::tags {

inline constexpr const char* kWalls = "Walls";
inline constexpr const char* kJump = "Jump";
inline constexpr const char* kMagnet = "Magnet";
inline constexpr const char* kWaterBaloon = "Water_Baloon";
inline constexpr const char* kEnemy = "Enemy";
inline constexpr const char* kCars = "Cars";
inline constexpr const char* kEnemyWall = "Enemy_Wall";
inline constexpr const char* kEnemyBoss = "Enemy_Boss";
inline constexpr const char* kPowerUps = "Power_Ups";
inline constexpr const char* kDestroyCar = "Destroy_Car";
inline constexpr const char* kNeedWaterText = "Need_Water_Text";
inline constexpr const char* kPlayerBall = "Player_Ball";

inline constexpr const char* kMainPlayer = "Main_Player";
inline constexpr const char* kRoadFirst = "Road_First";
inline constexpr const char* kRoadSecond = "Road_Second";

}  // namespace splashrun::tags
