#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 text as the players type and see it: validity, length in characters (code points) and
// in UTF-16 units, and the steps a text field takes. Text that is not well-formed is never
// refused here: each ill-formed sequence counts as the one replacement mark it would be shown as.
namespace base {

// Whether `text` is well-formed UTF-8: every sequence complete, none in an overlong form, no
// UTF-16 surrogate and nothing beyond U+10FFFF.
bool isValidUtf8(std::string_view text);

// The code points of `text`, each ill-formed sequence read as U+FFFD.
std::u32string codePointsOf(std::string_view text);

// Number of code points (the characters a player counts) of `text`.
std::size_t codePointCount(std::string_view text);

// Length of `text` in UTF-16 code units: code points beyond U+FFFF take two.
std::size_t utf16Length(std::string_view text);

// Where the last code point of `text` starts, so that text.substr(0, result) is the text without
// it (what backspace leaves). A trailing byte that ends no well-formed sequence goes alone.
std::size_t lastCodePointStart(std::string_view text);

// Appends `point` to `text` in UTF-8.
void appendCodePoint(std::string& text, char32_t point);

}  // namespace base
