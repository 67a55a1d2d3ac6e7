#include "base/utf8_text.h"

#include <utf8.h>

#include <algorithm>

namespace base {

namespace {
// The longest UTF-8 sequence, in bytes.
constexpr std::size_t kMaxSequenceBytes = 4;
}  // namespace

bool isValidUtf8(std::string_view text) {
  return utf8::is_valid(text);
}

std::u32string codePointsOf(std::string_view text) {
  if (utf8::is_valid(text)) return utf8::utf8to32(text);
  return utf8::utf8to32(utf8::replace_invalid(text));
}

std::size_t codePointCount(std::string_view text) {
  return codePointsOf(text).size();
}

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (char32_t point : codePointsOf(text)) units += point > 0xFFFF ? 2 : 1;
  return units;
}

std::size_t lastCodePointStart(std::string_view text) {
  if (text.empty()) return 0;
  // The shortest well-formed tail is exactly the last code point: a longer one would hold it.
  for (std::size_t length = 1; length <= std::min(kMaxSequenceBytes, text.size()); ++length) {
    if (utf8::is_valid(text.substr(text.size() - length))) return text.size() - length;
  }
  return text.size() - 1;
}

void appendCodePoint(std::string& text, char32_t point) {
  utf8::append(point, text);
}

}  // namespace base
