/*
 * Strips rich-text tags from a label's text in one pass.
 */
#include "engine/ui/label.h"

#include <cctype>

namespace engine {

std::string Label::plainText() const {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      std::size_t close = text.find('>', i);
      // "<b>hi</b>" becomes "hi", while "a < b" stays whole because a space follows the bracket.
      bool isTag = close != std::string::npos && close > i + 1 &&
                   (text[i + 1] == '/' || std::isalpha(static_cast<unsigned char>(text[i + 1])));
      if (isTag) {
        i = close;
        continue;
      }
    }
    plain += text[i];
  }
  return plain;
}

}  // namespace engine
