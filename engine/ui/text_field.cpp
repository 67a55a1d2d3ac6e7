/*
 * Edits a field's UTF-8 text by whole code points; append() and backspace() build the new text and
 * hand it to setText(), which reports real changes only and applies no limit itself.
 */
#include "engine/ui/text_field.h"

#include "base/utf8_text.h"

namespace engine {

void TextField::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  if (onValueChanged) onValueChanged(text_);
}

void TextField::append(const std::string& typed) {
  std::string next = text_;
  std::size_t length = base::codePointCount(next);
  for (char32_t point : base::codePointsOf(typed)) {
    const bool control = point < 0x20 || point == 0x7F;
    // Skipped points do not count: with a limit of 5, typing "xyz" after "abcd" adds only the x.
    if (control || (characterLimit != 0 && length >= characterLimit)) continue;
    base::appendCodePoint(next, point);
    ++length;
  }
  setText(std::move(next));
}

void TextField::backspace() {
  if (text_.empty()) return;
  setText(text_.substr(0, base::lastCodePointStart(text_)));
}

std::string TextField::displayText() const {
  if (contentType != ContentType::Password) return text_;
  const std::size_t count = base::codePointCount(text_);
  std::string dots;
  for (std::size_t i = 0; i < count; ++i) dots += "\xE2\x80\xA2";
  return dots;
}

}  // namespace engine
