#include "server/store.h"

namespace server {

ScoreList Store::scores(const std::string& collection) {
  auto all = query({.collection = collection, .orderByDescending = std::string("score")});
  if (!all.ok()) return {{}, std::move(all.error)};
  ScoreList list;
  list.scores.reserve(all.documents.size());
  for (auto& document : all.documents) {
    if (const auto* score = std::get_if<std::int32_t>(document.find("score")))
      list.scores.push_back({std::move(document.id), *score});
  }
  return list;
}

}  // namespace server
