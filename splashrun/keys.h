#pragma once

// The settings keys of Splashrun that only this game reads and writes.
namespace splashrun::keys {

inline constexpr const char* kTutorialIndex = "Tutorial_Index";
inline constexpr const char* kPopup = "popup_splashrun";
inline constexpr const char* kCharacterSelected = "CharacterSelected";
inline constexpr const char* kCitySelected = "CitySelected";

}  // namespace splashrun::keys
