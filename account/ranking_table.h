#pragma once

#include <string>

#include "account/rank_canvas.h"
#include "engine/math.h"

namespace engine {
class Object;
class Runtime;
}  // namespace engine

namespace account {

// Where the columns of a ranking panel's table stand inside its card (left edges and widths),
// and its colours: the leader's name, the next two, the rest, the places and the scores.
struct RankingTableLook {
  float top = 200;  // the first row's top
  float rowHeight = 90;
  float textSize = 40;
  float placesLeft = 50, placesWidth = 110;
  float namesLeft = 170, namesWidth = 500;
  float scoresLeft = 690, scoresWidth = 230;
  engine::Color leader, podium, others, places, scores;
};

// Builds the table of a game's ranking panel: on `holder` the RankCanvas for the best kept under
// `highScoreKey` and its RankingRows; on `card` the ten rows of place, name and score, one entry
// a row, and the labels the store fills (drawn with no ink: the rows show their entries). A tap on
// a name watches that player's ranked run. The panel's own line (player, best, place) is the
// caller's.
RankCanvas& buildRankingTable(engine::Runtime& rt, engine::Object& holder, engine::Object& card,
                              const RankingTableLook& look, std::string highScoreKey);

}  // namespace account
