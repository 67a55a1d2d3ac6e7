/*
 * Decides whether a nickname's characters are acceptable, and reduces a nickname to a key shared
 * by names that look alike, both with ICU. The check walks the UTF-8 code points itself before it
 * asks the spoof checker about scripts. The key is made in UTF-16 (fold, skeleton, fold) and
 * turned back into UTF-8 at the end. One UErrorCode runs through each chain: ICU calls do nothing
 * once it holds a failure, so the key's steps need no check in between and its status is judged
 * once, at the end.
 */
#include "platform/cloud/nickname_key.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <memory>
#include <vector>

namespace platform {

namespace {

// The owning pointer closes ICU's C handle on every way out, openChecker's early returns included.
struct SpoofCloser {
  void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};
struct SetCloser {
  void operator()(USet* set) const { uset_close(set); }
};
using SpoofChecker = std::unique_ptr<USpoofChecker, SpoofCloser>;

// A checker of scripts only: every character is allowed by it (which characters may appear is
// judged by isInvisible), so only the mix of scripts and hidden mark sequences count.
SpoofChecker openChecker(UErrorCode& status) {
  SpoofChecker checker(uspoof_open(&status));
  if (U_FAILURE(status)) return nullptr;
  std::unique_ptr<USet, SetCloser> everything(uset_openEmpty());
  uset_addRange(everything.get(), 0, 0x10FFFF);
  // ICU clones the set, so `everything` may be freed when this function returns.
  uspoof_setAllowedChars(checker.get(), everything.get(), &status);
  uspoof_setChecks(checker.get(), USPOOF_RESTRICTION_LEVEL | USPOOF_INVISIBLE | USPOOF_MIXED_NUMBERS,
                   &status);
  uspoof_setRestrictionLevel(checker.get(), USPOOF_HIGHLY_RESTRICTIVE);
  if (U_FAILURE(status)) return nullptr;
  return checker;
}

bool isInvisible(UChar32 c) {
  // U+0020 is itself a space separator, so it has to pass before the switch; a no-break space
  // (U+00A0) is refused there.
  if (c == U' ') return false;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_UNASSIGNED:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    default:
      break;
  }
  // Some characters hide behind a harmless category: the Hangul filler U+3164 counts as a letter,
  // yet is default-ignorable.
  return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
         u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL) || u_hasBinaryProperty(c, UCHAR_JOIN_CONTROL);
}

std::u16string toUtf16(std::string_view text, UErrorCode& status) {
  // UTF-8 never takes fewer bytes than UTF-16 takes units ("ş" is two bytes and one unit), so this
  // size, with one more for the terminator, is enough in a single pass.
  std::u16string out(text.size() + 1, u'\0');
  int32_t length = 0;
  u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &status);
  out.resize(U_SUCCESS(status) ? length : 0);
  return out;
}

std::string toUtf8(const std::u16string& text, UErrorCode& status) {
  int32_t length = 0;
  u_strToUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  // Overflow is how ICU answers a request for the length alone; left in place, it would stop the
  // second call.
  if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR;
  std::string out(length, '\0');
  u_strToUTF8(out.data(), length, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  return out;
}

// ICU's two-pass way of filling a buffer: ask for the length, then fill.
template <typename Fill>
std::u16string filled(Fill fill, UErrorCode& status) {
  // A failure of an earlier step passes through: the result is empty and `status` still tells why.
  if (U_FAILURE(status)) return {};
  const int32_t length = fill(nullptr, 0, status);
  if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR;
  if (U_FAILURE(status)) return {};
  std::u16string out(length, u'\0');
  // The buffer has no room for ICU's terminator, which gives only a warning; U_SUCCESS and
  // U_FAILURE count that as success.
  fill(out.data(), length, status);
  return out;
}

std::u16string turkishFold(const std::u16string& text, UErrorCode& status) {
  return filled(
      [&](UChar* out, int32_t capacity, UErrorCode& s) {
        return u_strFoldCase(out, capacity, text.data(), static_cast<int32_t>(text.size()),
                             U_FOLD_CASE_EXCLUDE_SPECIAL_I, &s);
      },
      status);
}

}  // namespace

std::optional<std::string> checkNicknameCharacters(std::string_view nickname) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(nickname.data());
  const auto length = static_cast<int32_t>(nickname.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    // Moves `i` past the whole sequence, so the loop has no step of its own; an ill-formed
    // sequence gives a negative `c`.
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return "the nickname is not valid UTF-8";
    if (isInvisible(c))
      return fmt::format("the nickname holds an invisible or format character (U+{:04X})", c);
  }
  UErrorCode status = U_ZERO_ERROR;
  const auto checker = openChecker(status);
  if (!checker) return fmt::format("the nickname cannot be checked: {}", u_errorName(status));
  const auto found = uspoof_checkUTF8(checker.get(), nickname.data(), length, nullptr, &status);
  if (U_FAILURE(status)) return fmt::format("the nickname cannot be checked: {}", u_errorName(status));
  if (found & USPOOF_RESTRICTION_LEVEL) return "the nickname mixes letters of different scripts";
  if (found & USPOOF_MIXED_NUMBERS) return "the nickname mixes digits of different scripts";
  // The loop above has already refused invisible characters, which leaves this bit ICU's other
  // case, the same mark repeated.
  if (found & USPOOF_INVISIBLE) return "the nickname repeats a combining mark";
  return std::nullopt;
}

std::string nicknameKey(std::string_view nickname) {
  UErrorCode status = U_ZERO_ERROR;
  const auto checker = openChecker(status);
  if (!checker) return {};
  const auto folded = turkishFold(toUtf16(nickname, status), status);
  const auto skeleton = filled(
      [&](UChar* out, int32_t capacity, UErrorCode& s) {
        return uspoof_getSkeleton(checker.get(), 0, folded.data(), static_cast<int32_t>(folded.size()), out,
                                  capacity, &s);
      },
      status);
  // The skeleton can bring capitals back: "0" becomes "O", and only this second fold makes it the
  // "o" that a name written with the letter gets.
  auto key = toUtf8(turkishFold(skeleton, status), status);
  return U_SUCCESS(status) ? key : std::string{};
}

}  // namespace platform
