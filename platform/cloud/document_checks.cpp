/*
 * Decides whether ids, collection names and fields can be stored, and describes the first problem
 * in words. Ids and collection names go through one shared routine and differ only in the label
 * its messages use. Fields are walked once in order, each name being checked before its value, so
 * messages that quote a field name quote valid UTF-8.
 */
#include "platform/cloud/document_checks.h"

#include <fmt/format.h>

#include <cmath>
#include <set>

namespace platform {

namespace {

constexpr std::size_t kMaxNameBytes = 1500;

// Runs before the UTF-8 check, so it must cope with broken text: a C2 as the last byte has no
// successor to read. C2 85 is refused, while C2 A0, the no-break space, passes.
bool hasControlCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    // U+0080..U+009F are encoded as C2 80..C2 9F.
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

// Decodes every sequence to its code point, because the bit patterns alone would let through forms
// that UTF-8 forbids.
bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t point = 0;
    if (lead < 0x80) {
      length = 1;
      point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      point = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused before the loop below would read past
    // it.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    // The smallest code point each length may encode, indexed by that length, to refuse overlong
    // forms: C0 AF decodes to 0x2F, below 0x80. Surrogates are refused as well: ED A0 80 decodes
    // to 0xD800.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::optional<std::string> checkName(std::string_view what, std::string_view name) {
  if (name.empty()) return fmt::format("{} is empty", what);
  if (name == "." || name == "..") return fmt::format("{} \"{}\" is not allowed", what, name);
  if (name.find('/') != std::string_view::npos) return fmt::format("{} \"{}\" contains \"/\"", what, name);
  if (hasControlCharacter(name)) return fmt::format("{} contains a control character", what);
  if (name.size() > kMaxNameBytes) {
    return fmt::format("{} is {} bytes long; at most {} are allowed", what, name.size(), kMaxNameBytes);
  }
  if (!isValidUtf8(name)) return fmt::format("{} is not valid UTF-8", what);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> checkDocumentId(std::string_view id) {
  return checkName("document id", id);
}

std::optional<std::string> checkCollectionName(std::string_view name) {
  return checkName("collection name", name);
}

std::optional<std::string> checkFields(const Fields& fields) {
  // Holds views into the names in `fields`, which outlive the set, so no name is copied.
  std::set<std::string_view> seen;
  for (const auto& field : fields) {
    if (field.name.empty()) return "a field name is empty";
    if (!isValidUtf8(field.name)) return "a field name is not valid UTF-8";
    if (!seen.insert(field.name).second) return fmt::format("field \"{}\" appears twice", field.name);
    // get_if gives null for any other type, so each test below concerns one type. Null, integers
    // and the server-timestamp marker pass unchecked.
    if (const auto* text = std::get_if<std::string>(&field.value); text && !isValidUtf8(*text)) {
      return fmt::format("field \"{}\" holds text that is not valid UTF-8", field.name);
    }
    if (const auto* number = std::get_if<double>(&field.value); number && !std::isfinite(*number)) {
      return fmt::format("field \"{}\" holds a number that is not finite", field.name);
    }
    if (const auto* time = std::get_if<Timestamp>(&field.value); time && !isShowableTimestamp(*time)) {
      return fmt::format("field \"{}\" holds a time outside the years 1 to 9999", field.name);
    }
  }
  return std::nullopt;
}

}  // namespace platform
