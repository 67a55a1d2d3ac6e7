#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace platform {

// A stored setting keeps the type it was written with: a key holds an int or a string, never both.
using SettingValue = std::variant<int, std::string>;

// Hashes std::string and std::string_view alike, so a lookup by string_view does not build a string.
struct SettingKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

using SettingsMap = std::unordered_map<std::string, SettingValue, SettingKeyHash, std::equal_to<>>;

}  // namespace platform
