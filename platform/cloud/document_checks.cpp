/*
 * Checks names and field lists before they are stored, and answers with the first problem found as
 * text, or with nothing. Document ids and collection names share one set of rules and differ in
 * the word used in the message. Field lists are checked for their names, for duplicates and for
 * values that the stored form has no place for.
 */
#include "platform/cloud/document_checks.h"

#include <fmt/format.h>

#include <cmath>
#include <set>

#include "base/utf8_text.h"

namespace platform {

namespace {

constexpr std::size_t kMaxNameBytes = 1500;

// The C0 controls, DEL and the C1 controls (U+0080..U+009F).
bool hasControlCharacter(std::string_view text) {
  // Looks at decoded code points, because bytes 0x80 to 0x9F also occur inside ordinary UTF-8
  // letters: "À" is C3 80.
  for (char32_t point : base::codePointsOf(text)) {
    if (point < 0x20 || (point >= 0x7F && point <= 0x9F)) return true;
  }
  return false;
}

// The tests run in order and the first failure is reported. The control-character message leaves
// the name out, so those characters are not copied into it.
std::optional<std::string> checkName(std::string_view what, std::string_view name) {
  if (name.empty()) return fmt::format("{} is empty", what);
  if (name == "." || name == "..") return fmt::format("{} \"{}\" is not allowed", what, name);
  if (name.find('/') != std::string_view::npos) return fmt::format("{} \"{}\" contains \"/\"", what, name);
  if (hasControlCharacter(name)) return fmt::format("{} contains a control character", what);
  if (name.size() > kMaxNameBytes) {
    return fmt::format("{} is {} bytes long; at most {} are allowed", what, name.size(), kMaxNameBytes);
  }
  if (!base::isValidUtf8(name)) return fmt::format("{} is not valid UTF-8", what);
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
  // Holds views into the names in `fields`, which outlives the set.
  std::set<std::string_view> seen;
  for (const auto& field : fields) {
    if (field.name.empty()) return "a field name is empty";
    if (!base::isValidUtf8(field.name)) return "a field name is not valid UTF-8";
    if (!seen.insert(field.name).second) return fmt::format("field \"{}\" appears twice", field.name);
    if (const auto* text = std::get_if<std::string>(&field.value); text && !base::isValidUtf8(*text)) {
      return fmt::format("field \"{}\" holds text that is not valid UTF-8", field.name);
    }
    if (const auto* number = std::get_if<double>(&field.value); number && !std::isfinite(*number)) {
      return fmt::format("field \"{}\" holds a number that is not finite", field.name);
    }
    // A server-timestamp marker matches none of these type tests and passes; it has to be resolved
    // before the fields are encoded.
    if (const auto* time = std::get_if<Timestamp>(&field.value); time && !isShowableTimestamp(*time)) {
      return fmt::format("field \"{}\" holds a time outside the years 1 to 9999", field.name);
    }
  }
  return std::nullopt;
}

}  // namespace platform
