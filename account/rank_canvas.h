#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/label.h"

namespace account {

// The ranking panel: places 1 to 3 in their own labels, places 4 to 10 in one column, the
// scores in another, and the player's own line. It clears itself each time it is shown;
// FireStoreManager::NewRanking appends the answer of the store.
//
// The own line shows the player's best of the game whose top ten the panel lists
// (`highScoreKey`), not the current competition game's: under another game's list, that best
// read as the player's score in the game shown.
class RankCanvas : public engine::Component {
 public:
  // The registered panel; a new scene's panel takes the place of a removed one.
  static RankCanvas* Instance(engine::Runtime& runtime);

  std::array<engine::Ref<engine::Label>, 4> rankingTexts;
  engine::Ref<engine::Label> scoreTexts;
  engine::Ref<engine::Label> playerText;
  engine::Ref<engine::Label> scoreText;
  // The settings key of the best score of this panel's game.
  std::string highScoreKey;
  // The player's place in the board as the panel shows it under the rows ("SIRAN: 1.234."); empty
  // until the store answers, and when no one is signed in or the device has no score.
  std::string placeText;

  void awake() override;
  void onEnable() override;

  // Empties the list and the place, and fills the player's own line from the device.
  void Refresh();
  // The device's best in the current game (0 without one).
  std::int32_t playerBest() const;
};

// The place line of the panel: "SIRAN: 7.", "SIRAN: 1.234." (thousands grouped with dots).
std::string placeLine(std::size_t place);

}  // namespace account
