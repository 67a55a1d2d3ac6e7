#pragma once

// The device settings keys that several parts of the app share.
namespace hub::keys {

inline constexpr const char* kLoggedIn = "LoggedIn";
inline constexpr const char* kUsername = "username";
inline constexpr const char* kEmail = "email";
inline constexpr const char* kCurrentGame = "currentGame";
inline constexpr const char* kSkyhoopHighscore = "Highscore";
inline constexpr const char* kLanedashHighscore = "Lanedash_Highscore";
inline constexpr const char* kSplashrunHighscore = "High_Score_Index";
inline constexpr const char* kPlayerExtraLife = "PlayerExtraLife";
// Beside each best score: the play time of the run that made it ("Highscore_PlayTime").
inline constexpr const char* kBestPlayTimeSuffix = "_PlayTime";

// What the menus show for a player without a stored nickname.
inline constexpr const char* kDefaultNickname = "PLAYER";

}  // namespace hub::keys
