#include "server/score_board.h"

#include <limits>

namespace server {

void ScoreBoard::raise(std::string_view id, std::int32_t score) {
  if (const auto held = byId_.find(id); held != byId_.end()) {
    if (held->second.score >= score) return;
    tree_.erase(Key{held->second.score, held->second.number});
    held->second.score = score;
    tree_.insert(Key{score, held->second.number});
    return;
  }
  const auto number = nextNumber_++;
  byId_.emplace(std::string(id), Held{score, number});
  tree_.insert(Key{score, number});
}

std::size_t ScoreBoard::higherThan(std::int32_t score) const {
  // Keys ordered before (score, the largest number) are exactly those of higher scores.
  return tree_.order_of_key(Key{score, std::numeric_limits<std::uint32_t>::max()});
}

}  // namespace server
