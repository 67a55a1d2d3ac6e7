/*
 * Parses numbers strictly: std::from_chars does the conversion, and the code around it settles
 * signs and rejects leftovers.
 */
#include "hub/decimal.h"

#include <charconv>

namespace hub {

std::optional<float> parseDecimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  int digits = 0, points = 0;
  // This scan keeps out exponents, "inf" and "nan", which from_chars would accept.
  for (std::size_t j = i; j < text.size(); ++j) {
    if (text[j] >= '0' && text[j] <= '9') {
      ++digits;
    } else if (text[j] == '.') {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  // Refuses "", "-" and "." for lack of digits, and "1.2.3" for its second point.
  if (digits == 0 || points > 1) return std::nullopt;
  // from_chars takes a leading minus but not a plus.
  if (text[0] == '+') text.remove_prefix(1);
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> parseInteger(std::string_view text) {
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    // One sign at most: "+-3" is not a number.
    if (!text.empty() && text[0] == '-') return std::nullopt;
  }
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing must reach the end: "12a" stops at the letter and gives nothing.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace hub
