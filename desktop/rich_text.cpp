/*
 * Turns tagged label text into styled runs in one left-to-right scan. Bold, colour and size each
 * have their own stack, so tags of different kinds may close in any order. Text collects in one
 * pending run, which is emitted whenever a tag is reached and once more at the end.
 */
#include "desktop/rich_text.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace desktop {

namespace {

// The '#' is optional. Six digits leave alpha at 1, so "#ff0000" gives {1, 0, 0, 1}. Checking
// `end` rejects a pair such as "1g", where only the first digit parses.
std::optional<engine::Color> parseHexColor(std::string_view value) {
  if (!value.empty() && value.front() == '#') value.remove_prefix(1);
  if (value.size() != 6 && value.size() != 8) return std::nullopt;
  float channels[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < value.size() / 2; ++i) {
    unsigned byte = 0;
    auto [end, error] = std::from_chars(value.data() + 2 * i, value.data() + 2 * i + 2, byte, 16);
    if (error != std::errc() || end != value.data() + 2 * i + 2) return std::nullopt;
    channels[i] = static_cast<float>(byte) / 255.0f;
  }
  return engine::Color{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<float> parseSize(std::string_view value) {
  float size = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
  if (error != std::errc() || size <= 0) return std::nullopt;
  return size;
}

// Keeps a plain '<' as text: "a < b >" has a space after it and "<>" has nothing inside.
bool isTagStart(std::string_view text, std::size_t at, std::size_t close) {
  return close != std::string_view::npos && close > at + 1 &&
         (text[at + 1] == '/' || std::isalpha(static_cast<unsigned char>(text[at + 1])));
}

}  // namespace

std::vector<TextRun> parseRichText(std::string_view text, const TextRun& base) {
  // Each stack starts with the base style and never loses it, so back() is valid even after stray
  // closing tags.
  std::vector<TextRun> runs;
  std::vector<bool> boldStack{base.bold};
  std::vector<engine::Color> colorStack{base.color};
  std::vector<float> sizeStack{base.size};
  TextRun current = base;
  current.text.clear();
  auto flush = [&] {
    if (!current.text.empty()) runs.push_back(current);
    current.text.clear();
    current.bold = boldStack.back();
    current.color = colorStack.back();
    current.size = sizeStack.back();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      std::size_t close = text.find('>', i);
      if (isTagStart(text, i, close)) {
        std::string_view tag = text.substr(i + 1, close - i - 1);
        flush();
        if (tag == "b") {
          boldStack.push_back(true);
        } else if (tag == "/b") {
          if (boldStack.size() > 1) boldStack.pop_back();
        } else if (tag.starts_with("color=")) {
          // A bad value pushes the current colour again, so the matching closing tag still has an
          // entry of its own to pop.
          colorStack.push_back(parseHexColor(tag.substr(6)).value_or(colorStack.back()));
        } else if (tag == "/color") {
          if (colorStack.size() > 1) colorStack.pop_back();
        } else if (tag.starts_with("size=")) {
          sizeStack.push_back(parseSize(tag.substr(5)).value_or(sizeStack.back()));
        } else if (tag == "/size") {
          if (sizeStack.size() > 1) sizeStack.pop_back();
        }
        // Nothing is pending here; this call only loads the changed style into `current`.
        flush();
        i = close;
        continue;
      }
    }
    current.text += text[i];
  }
  flush();
  return runs;
}

}  // namespace desktop
