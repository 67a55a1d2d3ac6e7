#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/score_board.h"
#include "server/store.h"

namespace server {

// The place of any score in each score collection's ranking, answered from memory in O(log n). A
// collection's scores are loaded from the store the first time its place is asked (and again after
// a change whose scores are not known), then kept current from the writes through this server and
// the scores other servers announce; what arrives while they load is applied to what the load
// brings (scores only rise, so applying one twice does no harm).
class ScoreRanks {
 public:
  struct Place {
    std::size_t place = 0;  // one more than the number of higher scores
    std::optional<std::string> error;
  };

  Place placeOf(const std::string& collection, std::int32_t score,
                const std::function<ScoreList(const std::string& collection)>& load);
  // The place from memory alone: nothing while the collection's scores are not loaded (or are
  // loading), when placeOf() would have to wait for the store.
  std::optional<std::size_t> placeFromMemory(std::string_view collection, std::int32_t score);
  void written(const std::string& collection, const std::string& id, std::int32_t score);
  void changed(const CollectionChange& change);

 private:
  struct Entry {
    std::unique_ptr<ScoreBoard> board;  // null until loaded
    bool loading = false;
    std::uint64_t unknownChanges = 0;
    std::vector<ScoreChange> whileLoading;
  };

  static constexpr std::size_t kMaxWhileLoading = 1'000'000;
  static void keepForLoad(Entry& entry, const ScoreChange& change);

  std::mutex mutex_;
  std::condition_variable loaded_;
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace server
