#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Why `nickname` (valid UTF-8) cannot be a nickname for the characters it holds, or nothing: no
// invisible, format or bidirectional-control character (zero-width spaces and joiners, U+202E
// and its kin, soft hyphens, unassigned and private-use code points), no space but U+0020, and
// letters of one script (as ICU's spoof checker judges "highly restrictive": Latin, Cyrillic or
// Greek alone; Han with the Japanese kana, Korean Hangul or Bopomofo).
std::optional<std::string> checkNicknameCharacters(std::string_view nickname);

// The key under which a nickname is one name with every name that looks the same: Turkish case
// folding (I and ı, İ and i), then ICU's confusable skeleton (Cyrillic "і" reads as Latin "i",
// "0" as "O", "rn" as "m"), then folding again. Two nicknames with the same key are the same name.
// Empty when ICU cannot work it out; no name is given then.
std::string nicknameKey(std::string_view nickname);

}  // namespace platform
