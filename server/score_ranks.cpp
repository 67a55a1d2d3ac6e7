/*
 * Answers the place of a score from one ScoreBoard per collection, under a single mutex that
 * placeOf() gives up while it loads or waits. placeOf() builds a missing board; written() and
 * changed() keep it current, and during a load they put scores aside for placeOf() to add.
 * unknownChanges tells the loader that something arrived which it cannot replay.
 */
#include "server/score_ranks.h"

namespace server {

ScoreRanks::Place ScoreRanks::placeOf(const std::string& collection, std::int32_t score,
                                      const std::function<ScoreList(const std::string&)>& load) {
  std::unique_lock lock(mutex_);
  // The reference stays good across the unlock below: std::map nodes do not move, and entries are
  // not erased.
  auto& entry = entries_[collection];
  // One caller loads a collection while others wait; if that load fails, a woken waiter finds no
  // board and loads in turn.
  loaded_.wait(lock, [&] { return !entry.loading; });
  // Equal scores share a place: with 50, 40 and 40 held, 40 has one score above it and gets 2.
  if (entry.board) return {entry.board->higherThan(score) + 1, std::nullopt};

  entry.loading = true;
  entry.whileLoading.clear();
  const auto unknownBefore = entry.unknownChanges;
  lock.unlock();
  auto list = load(collection);
  auto board = std::make_unique<ScoreBoard>();
  if (!list.error) {
    for (const auto& each : list.scores) board->raise(each.id, each.score);
  }
  lock.lock();
  entry.loading = false;
  loaded_.notify_all();
  if (list.error) return {0, std::move(list.error)};
  for (const auto& each : entry.whileLoading) board->raise(each.id, each.score);
  entry.whileLoading.clear();
  const auto place = board->higherThan(score) + 1;
  // A change of unknown scores while loading may be missing from what was read: load again next time.
  if (entry.unknownChanges == unknownBefore) entry.board = std::move(board);
  return {place, std::nullopt};
}

std::optional<std::size_t> ScoreRanks::placeFromMemory(std::string_view collection, std::int32_t score) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(collection);
  if (it == entries_.end() || !it->second.board) return std::nullopt;
  return it->second.board->higherThan(score) + 1;
}

void ScoreRanks::keepForLoad(Entry& entry, const ScoreChange& change) {
  // A load that takes so long that this many scores land meanwhile is not kept: the next asks again.
  if (entry.whileLoading.size() >= kMaxWhileLoading) {
    // Counting the dropped score as an unknown change makes the comparison at the end of placeOf()
    // discard the board.
    ++entry.unknownChanges;
    return;
  }
  entry.whileLoading.push_back(change);
}

void ScoreRanks::written(const std::string& collection, const std::string& id, std::int32_t score) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(collection);
  if (it == entries_.end()) return;
  auto& entry = it->second;
  if (entry.loading) keepForLoad(entry, {id, score});
  if (entry.board) entry.board->raise(id, score);
}

void ScoreRanks::changed(const CollectionChange& change) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(change.collection);
  if (it == entries_.end()) return;
  auto& entry = it->second;
  if (!change.scores) {
    ++entry.unknownChanges;
    // With the board gone, the next placeOf() reads the store again, and placeFromMemory() gives
    // nothing until then.
    entry.board.reset();
    return;
  }
  if (entry.loading) {
    for (const auto& each : *change.scores) keepForLoad(entry, each);
  }
  if (entry.board) {
    for (const auto& each : *change.scores) entry.board->raise(each.id, each.score);
  }
}

}  // namespace server
