/*
 * Turns the cloud's prize list into label text and shrinks the font until that text should fit. A
 * refresh takes the current prizes, builds the text for the label's part, then fits it by
 * estimate: characters per line, lines needed, total height. No glyph is measured, so the two font
 * shares below decide how cautious the fit is.
 */
#include "account/prize_label.h"

#include <fmt/format.h>

#include <algorithm>

#include "account/fire_store_manager.h"
#include "engine/runtime.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"

namespace account {

namespace {

constexpr std::size_t kPlacesOneALine = 4;
// What the bundled font takes, as a share of the font size: a character's width at most on
// average (wide letters and digits included), and a line's height.
constexpr float kCharacterWidth = 0.6f;
constexpr float kLineHeight = 1.25f;

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "ö", two bytes long,
// counts as one character.
std::size_t characters(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(
      utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Estimates the wrapped line count. At font size 20 and width 310 a line holds 25 characters, so
// 60 characters take (60 + 24) / 25 = 3 lines. An empty line still counts as one.
float linesAt(const std::string& text, float fontSize, float width) {
  const auto perLine =
      std::max<std::size_t>(1, static_cast<std::size_t>(width / (fontSize * kCharacterWidth)));
  std::size_t lines = 0;
  std::size_t start = 0;
  for (;;) {
    const auto end = text.find('\n', start);
    // On the last line end is npos; the length is then far too large and substr cuts it to the
    // rest of the text.
    const auto length = characters(std::string_view(text).substr(start, end - start));
    lines += std::max<std::size_t>(1, (length + perLine - 1) / perLine);
    if (end == std::string::npos) return static_cast<float>(lines);
    start = end + 1;
  }
}

}  // namespace

std::string prizeSummary(const platform::Prizes& prizes) {
  if (prizes.places.size() == 1) return "Dönem sonunda birinci ödül kazanır";
  return fmt::format("Dönem sonunda ilk {} oyuncu ödül kazanır", prizes.places.size());
}

std::string prizeOfPlace(const platform::Prizes& prizes, int place) {
  // Checked before the index place - 1 is formed, so 0 and negative places also get the "no prize"
  // text.
  if (place < 1 || static_cast<std::size_t>(place) > prizes.places.size())
    return fmt::format("{}. sırada ödül yok", place);
  return fmt::format("{}. {}", place, prizes.places[static_cast<std::size_t>(place - 1)]);
}

std::string prizeText(const platform::Prizes& prizes) {
  const char* separator = prizes.places.size() <= kPlacesOneALine ? "\n" : ", ";
  std::string text = prizeSummary(prizes) + ":\n";
  for (std::size_t i = 0; i < prizes.places.size(); ++i) {
    if (i > 0) text += separator;
    text += prizeOfPlace(prizes, static_cast<int>(i + 1));
  }
  return text;
}

// Tries sizes one unit apart, since a smaller font also changes the wrapping. For 100 characters
// in 250 x 100, size 20 needs 5 lines and a height of 125, while 16 needs 4 lines and 80, so 16 is
// returned. When the loop stops at the lower limit, the text may still be too tall.
float fittingFontSize(const std::string& text, float fontSize, float width, float height) {
  float size = fontSize;
  while (size > fontSize / 2 && linesAt(text, size, width) * size * kLineHeight > height) size -= 1;
  return size;
}

platform::Prizes currentPrizes(engine::Runtime& runtime) {
  if (FireStoreManager* store = FireStoreManager::Instance(runtime)) return store->prizes;
  return platform::defaultPrizes();
}

void PrizeLabel::refresh() {
  auto* label = object().get<engine::Label>();
  if (!label) return;
  const auto prizes = currentPrizes(runtime());
  switch (part) {
    case Part::Whole:
      label->text = prizeText(prizes);
      break;
    case Part::Summary:
      label->text = prizeSummary(prizes);
      break;
    case Part::Place:
      label->text = prizeOfPlace(prizes, place);
      break;
  }
  // Kept from the first refresh only; fitting from the already reduced size would shrink the text
  // further each time and never let it grow back.
  if (designedFontSize_ <= 0) designedFontSize_ = label->fontSize;
  if (const auto* rect = object().get<engine::UiRect>(); rect && !rect->stretch)
    label->fontSize = fittingFontSize(label->text, designedFontSize_, rect->size.x, rect->size.y);
}

void showPrizes(engine::Object& labelObject, PrizeLabel::Part part, int place) {
  auto& prizes = labelObject.add<PrizeLabel>();
  prizes.part = part;
  prizes.place = place;
  prizes.refresh();
}

}  // namespace account
