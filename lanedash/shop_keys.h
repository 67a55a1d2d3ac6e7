#pragma once

#include <string>
#include <string_view>

namespace lanedash {

// The configuration of Lanedash's two shop lists.
inline constexpr const char* kGameName = "Lanedash";
inline constexpr const char* kCharacterCategory = "Character";
inline constexpr const char* kBackgroundCategory = "Background";

// The key of a shop list's selected item, e.g. "Lanedash_Skin_Character".
inline std::string shopSelectionKey(std::string_view gameName, std::string_view category) {
  return std::string(gameName) + "_Skin_" + std::string(category);
}

// The key of an item's unlock flag, e.g. "Lanedash_IsAdWatched_Character_2".
inline std::string shopUnlockKey(std::string_view gameName, std::string_view category, int item) {
  return std::string(gameName) + "_IsAdWatched_" + std::string(category) + "_" + std::to_string(item);
}

}  // namespace lanedash
