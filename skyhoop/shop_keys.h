#pragma once

#include <string>

// The device settings keys of the Skyhoop shop and menu.
namespace skyhoop::keys {

inline constexpr const char* kFirstOpen = "firstOpen";
inline constexpr const char* kSkin = "Skin";
inline constexpr const char* kWing = "Wing";
inline constexpr const char* kAccessory = "Accesories";
inline constexpr const char* kMap = "Map";
inline constexpr const char* kAdCounter = "adCounter";
inline constexpr const char* kPopup = "popup";

inline constexpr const char* kWatchedCharacter = "WatchedAdCharacter";
inline constexpr const char* kWatchedWing = "WatchedAdWing";
inline constexpr const char* kWatchedAccessory = "WatchedAdAccesory";
inline constexpr const char* kWatchedMap = "WatchedAdMap";

// An unlock key: the kind's key with the item number appended ("WatchedAdCharacter7").
inline std::string unlockKey(const char* kindKey, int item) {
  return kindKey + std::to_string(item);
}

}  // namespace skyhoop::keys
