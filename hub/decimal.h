#pragma once

#include <optional>
#include <string_view>

namespace hub {

// Parses a plain decimal number such as "1.4", "2" or "-0.5" (at most one point, no exponent,
// no spaces) as a single-precision float. Anything else gives nothing.
std::optional<float> parseDecimal(std::string_view text);

// Parses an optional sign and decimal digits into an int; nothing on overflow or other text.
std::optional<int> parseInteger(std::string_view text);

}  // namespace hub
