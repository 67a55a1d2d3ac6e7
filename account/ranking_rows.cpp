/*
 * Splits the panel's label texts into entries and deals them out to row labels each frame, after
 * the regular updates.
 */
#include "account/ranking_rows.h"

namespace account {

std::vector<std::string> rankingEntries(const std::string& text) {
  std::vector<std::string> entries;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find("\n\n", from);
    if (end == std::string::npos) end = text.size();
    entries.push_back(text.substr(from, end - from));
    // Steps over the separator: in "a\n\nb\n\n" from goes 0, 3, 6, and 6 is the size, so no empty
    // entry follows.
    from = end + 2;
  }
  return entries;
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
    // Rows beyond the list are blanked, so a shorter list leaves no old entries.
    if (names[row]) names[row]->text = row < nameRows.size() ? nameRows[row] : "";
    if (scores[row]) scores[row]->text = row < scoreRows.size() ? scoreRows[row] : "";
  }
}

}  // namespace account
