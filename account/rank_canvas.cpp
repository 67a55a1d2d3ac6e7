/*
 * Clears the ranking panel whenever it is enabled and writes the player's own name and best score
 * from the device settings. The list labels and the place stay empty until the store's answer
 * fills them, so rows from an earlier showing cannot mix with new ones.
 */
#include "account/rank_canvas.h"

#include "engine/runtime.h"
#include "hub/settings_keys.h"
#include "hub/single_instance.h"

namespace account {

RankCanvas* RankCanvas::Instance(engine::Runtime& runtime) {
  return hub::instanceOf<RankCanvas>(runtime);
}

void RankCanvas::awake() {
  hub::claimInstance(*this, hub::Duplicate::StayUnregistered, false);
}

void RankCanvas::onEnable() {
  Refresh();
}

void RankCanvas::Refresh() {
  engine::Runtime& rt = runtime();
  for (auto& label : rankingTexts) {
    if (label) label->text.clear();
  }
  if (scoreTexts) scoreTexts->text.clear();
  const base::Settings& settings = rt.settings();
  if (playerText) {
    playerText->text = settings.hasKey(hub::keys::kUsername) ? settings.getString(hub::keys::kUsername)
                                                             : hub::keys::kDefaultNickname;
  }
  if (scoreText) scoreText->text = std::to_string(playerBest());
  placeText.clear();
}

std::int32_t RankCanvas::playerBest() const {
  return runtime().settings().getInt(highScoreKey, 0);
}

// A dot goes before a digit when the digits left, itself included, are a multiple of three: 1234
// gets one before the 2. The i > 0 test keeps 123 from starting with a dot.
std::string placeLine(std::size_t place) {
  const std::string digits = std::to_string(place);
  std::string line = "SIRAN: ";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) line += '.';
    line += digits[i];
  }
  return line + ".";
}

}  // namespace account
