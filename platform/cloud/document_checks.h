#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/value.h"

namespace platform {

// Each returns why the input cannot be stored, or nothing when it can.

// Ids and collection names: not empty, not "." or "..", no "/", no control character
// (U+0000 to U+001F, U+007F, U+0080 to U+009F), at most 1,500 bytes.
std::optional<std::string> checkDocumentId(std::string_view id);
std::optional<std::string> checkCollectionName(std::string_view name);

// Field names: not empty, each at most once; texts valid UTF-8; doubles finite; timestamps within
// the years 1 to 9999 (what ISO 8601 dates can show).
std::optional<std::string> checkFields(const Fields& fields);

}  // namespace platform
