/*
 * Edits UTF-8 text by whole characters. Typing and backspace build a new string and pass it to
 * setText, the one place that stores text and notifies.
 */
#include "engine/ui/text_field.h"

namespace engine {

std::size_t utf8Length(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) {
    // Continuation bytes look like 10xxxxxx; counting the others counts characters.
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

void TextField::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  if (onValueChanged) onValueChanged(text_);
}

void TextField::append(const std::string& typed) {
  std::string next = text_;
  std::size_t length = utf8Length(next);
  std::size_t i = 0;
  while (i < typed.size()) {
    std::size_t end = i + 1;
    while (end < typed.size() && (static_cast<unsigned char>(typed[end]) & 0xC0) == 0x80) ++end;
    unsigned char lead = static_cast<unsigned char>(typed[i]);
    bool control = lead < 0x20 || lead == 0x7F;
    // Control characters are dropped, and so are characters past the limit; text already over the
    // limit is kept.
    if (!control && (characterLimit == 0 || length < characterLimit)) {
      next.append(typed, i, end - i);
      ++length;
    }
    i = end;
  }
  setText(std::move(next));
}

void TextField::backspace() {
  if (text_.empty()) return;
  // Steps back over continuation bytes to the lead byte, so a three-byte character goes whole.
  std::size_t end = text_.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
  setText(text_.substr(0, end));
}

std::string TextField::displayText() const {
  if (contentType != ContentType::Password) return text_;
  std::string dots;
  for (std::size_t i = 0; i < utf8Length(text_); ++i) dots += "\xE2\x80\xA2";
  return dots;
}

}  // namespace engine
