/*
 * Copies the panel's collected texts into one label per row, every frame after the updates. Names
 * and scores are split separately and matched only by their position, so both must arrive in the
 * same order.
 */
#include "account/ranking_rows.h"

#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/ui/ui_rect.h"

namespace account {

// The last entry may lack its blank line: end then becomes the text size and the next from lies
// past it, which ends the loop. Empty text gives no entries.
std::vector<std::string> rankingEntries(const std::string& text) {
  std::vector<std::string> entries;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find("\n\n", from);
    if (end == std::string::npos) end = text.size();
    entries.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  return entries;
}

void RankingRows::start() {
  // A place label set by the scene is kept. Otherwise the last two name labels and the last score
  // label are needed, as position, spacing and look are taken from them.
  if (place || kRows < 2 || !names[kRows - 1] || !names[kRows - 2] || !scores[kRows - 1]) return;
  const engine::Object& last = names[kRows - 1]->object();
  const auto* lastRect = last.get<engine::UiRect>();
  const auto* previousRect = names[kRows - 2]->object().get<engine::UiRect>();
  if (!lastRect || !previousRect || !last.parent()) return;
  engine::Object& line = runtime().createObject("PlaceText", last.parent());
  auto& rect = line.add<engine::UiRect>();
  rect.anchor = lastRect->anchor;
  // Closer than a whole row: what the panel shows below the rows starts about a row further down.
  rect.offset = lastRect->offset + (lastRect->offset - previousRect->offset) * kPlaceStep;
  rect.size = lastRect->size;
  auto& label = line.add<engine::Label>();
  label.fontSize = names[kRows - 1]->fontSize;
  label.align = names[kRows - 1]->align;
  label.bold = names[kRows - 1]->bold;
  label.color = scores[kRows - 1]->color;
  place = label;
}

void RankingRows::lateUpdate() {
  RankCanvas* panel = source.get();
  if (!panel) return;
  std::vector<std::string> nameRows;
  for (const auto& label : panel->rankingTexts) {
    if (!label) continue;
    for (std::string& entry : rankingEntries(label->text)) nameRows.push_back(std::move(entry));
  }
  const std::vector<std::string> scoreRows =
      panel->scoreTexts ? rankingEntries(panel->scoreTexts->text) : std::vector<std::string>{};
  for (std::size_t row = 0; row < kRows; ++row) {
    // Rows beyond the entries are blanked, so a shorter list leaves no old names behind.
    if (names[row]) names[row]->text = row < nameRows.size() ? nameRows[row] : "";
    if (scores[row]) scores[row]->text = row < scoreRows.size() ? scoreRows[row] : "";
  }
  if (place) place->text = panel->placeText;
}

}  // namespace account
