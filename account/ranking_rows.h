#pragma once

#include <array>
#include <string>
#include <vector>

#include "account/rank_canvas.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/label.h"

namespace account {

// Lays a ranking panel out one entry a row. The store's answer arrives in the panel's labels as
// runs of "text\n\n" (the first three names one a label, the other names in one, the scores in
// one); a multi-line label is centred in its rectangle, so a short list would float away from
// its row. Each frame the entries are copied into one label per row and column, so names and
// scores share their row at any number of entries. The source labels draw nothing themselves.
// Under the rows, the player's own place.
class RankingRows : public engine::Component {
 public:
  static constexpr std::size_t kRows = 10;

  engine::Ref<RankCanvas> source;
  std::array<engine::Ref<engine::Label>, kRows> names;
  std::array<engine::Ref<engine::Label>, kRows> scores;
  // The player's place (RankCanvas::placeText), under the rows. Made at start when the scene
  // gives none: kPlaceStep of a row below the last, where its name sits, in that name's font and
  // the colour of its score.
  static constexpr float kPlaceStep = 0.6f;
  engine::Ref<engine::Label> place;

  void start() override;
  void lateUpdate() override;
};

// The entries of a label filled as the store fills it: "a\n\nb\n\n" gives {"a", "b"}.
std::vector<std::string> rankingEntries(const std::string& text);

}  // namespace account
