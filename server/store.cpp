/*
 * Holds what stores share wherever they keep their data: a score list built on the virtual query,
 * and the reporting of failures.
 */
#include "server/store.h"

#include <fmt/format.h>

#include <cstdio>

#include "server/store_failure.h"

namespace server {

ScoreList Store::scores(const std::string& collection) {
  auto all = query({.collection = collection, .orderByDescending = std::string("score")});
  if (!all.ok()) return {{}, std::move(all.error)};
  ScoreList list;
  list.scores.reserve(all.documents.size());
  for (auto& document : all.documents) {
    // A missing score gives a null pointer, which get_if accepts, so such documents are skipped
    // like those with a non-integer score.
    if (const auto* score = std::get_if<std::int32_t>(document.find("score")))
      list.scores.push_back({std::move(document.id), *score});
  }
  return list;
}

void Store::logFailuresTo(std::function<void(std::string_view cause)> log) {
  std::lock_guard lock(failureLogMutex_);
  failureLog_ = std::move(log);
}

std::string Store::reportFailure(std::string_view cause) const {
  std::lock_guard lock(failureLogMutex_);
  if (failureLog_) {
    // Runs under the mutex, so the function must not report a failure itself.
    failureLog_(cause);
  } else {
    fmt::print(stderr, "hubcloud: store failure: {}\n", cause);
  }
  return std::string(kStoreFailure);
}

}  // namespace server
