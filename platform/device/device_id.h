#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/log.h"

namespace platform {

inline constexpr std::string_view kDeviceIdFileName = "device-id";

// True for an id as makeDeviceId writes it: 32 lowercase hexadecimal digits.
bool isDeviceId(std::string_view text);

// A new random 128-bit id from the system's secure random source.
std::string makeDeviceId();

// The id kept in `file`. A missing, empty or damaged file gets a new id, stored atomically; a
// damaged file being replaced is logged. When the id cannot be stored it is logged and the new id
// lasts for this run only.
std::string loadOrCreateDeviceId(const std::filesystem::path& file, base::Log& log);

}  // namespace platform
