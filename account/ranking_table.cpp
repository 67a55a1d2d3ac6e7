#include "account/ranking_table.h"

#include "account/fire_store_manager.h"
#include "account/ranking_rows.h"
#include "engine/object.h"
#include "engine/ui/label.h"
#include "hub/ui_build.h"

namespace account {

RankCanvas& buildRankingTable(engine::Runtime& rt, engine::Object& holder, engine::Object& card,
                              const RankingTableLook& look, std::string highScoreKey) {
  // Cells are placed by their left edge inside the card, one row high.
  auto cell = [&](std::string name, float left, float width, float top, std::string text,
                  engine::Color color) {
    engine::Label& label =
        hub::ui::label(rt, std::move(name), card,
                       {{0, 0}, {left + width / 2, top + look.rowHeight / 2}, {width, look.rowHeight}},
                       std::move(text), look.textSize, color);
    label.align = engine::TextAlign::Left;
    return engine::Ref<engine::Label>(label);
  };
  auto& rank = holder.add<RankCanvas>();
  rank.highScoreKey = std::move(highScoreKey);
  auto& rows = holder.add<RankingRows>();
  rows.source = rank;
  for (std::size_t row = 0; row < RankingRows::kRows; ++row) {
    const float top = look.top + static_cast<float>(row) * look.rowHeight;
    const std::string place = std::to_string(row + 1);
    const engine::Color nameColor = row == 0 ? look.leader : row < 3 ? look.podium : look.others;
    cell("Place" + place, look.placesLeft, look.placesWidth, top, place + ".", look.places);
    rows.names[row] = cell("Name" + place, look.namesLeft, look.namesWidth, top, "", nameColor);
    // A tap on a name plays that player's ranked run. The row shows no plate of its own, only a
    // faint light while it is pressed.
    auto& watch = rows.names[row]->object().add<engine::Button>();
    watch.normalColor = engine::Color::clear();
    watch.pressedColor = engine::Color::rgb(255, 255, 255, 40);
    watch.onClick = [&rt, collection = scoreCollectionOfBest(rank.highScoreKey), name = rows.names[row]] {
      FireStoreManager* store = FireStoreManager::Instance(rt);
      if (store && name && !name->text.empty()) store->watchRun(collection, name->text);
    };
    rows.scores[row] = cell("Score" + place, look.scoresLeft, look.scoresWidth, top, "", look.scores);
  }
  // The rows do not look like buttons, so a line over them says what a tap on a name does.
  const float tableWidth = look.scoresLeft + look.scoresWidth - look.placesLeft;
  engine::Label& hint =
      hub::ui::label(rt, "WatchHint", card,
                     {{0, 0},
                      {look.placesLeft + tableWidth / 2, look.top - look.rowHeight * 0.3f},
                      {tableWidth, look.rowHeight * 0.5f}},
                     "Oyununu izlemek için bir isme dokun", look.textSize * 0.7f, look.places);
  hint.align = engine::TextAlign::Center;
  auto source = [&](std::string name) {
    return engine::Ref<engine::Label>(hub::ui::label(rt, std::move(name), card, {{0, 0}, {0, 0}, {0, 0}}, "",
                                                     look.textSize, engine::Color::clear()));
  };
  rank.rankingTexts[0] = source("FirstPlaceText");
  rank.rankingTexts[1] = source("SecondPlaceText");
  rank.rankingTexts[2] = source("ThirdPlaceText");
  rank.rankingTexts[3] = source("OtherPlacesText");
  rank.scoreTexts = source("ScoresText");
  return rank;
}

}  // namespace account
