#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/document_store.h"

namespace server {

// The ten best score documents of each score collection, kept in memory so that a ranking read
// costs no store round trip. A write through this server updates its entry in place; an entry is
// loaded again after a change announced by the store (another server sharing it), or once it is
// older than `maxAge` (which also bounds how long a change by a process that announces nothing,
// such as the operator's tool, stays unseen).
class TopTenCache {
 public:
  static constexpr std::size_t kSize = 10;

  explicit TopTenCache(std::chrono::milliseconds maxAge);

  // Whether the cache answers this query: a score collection by "score", highest first, no filter,
  // at most ten documents.
  static bool serves(const platform::Query& query);

  // The answer to a query the cache serves; `load` runs (without the cache's lock held) when the
  // entry must be filled, with the query for the whole top ten.
  platform::QueryResult read(const platform::Query& query,
                             const std::function<platform::QueryResult(const platform::Query&)>& load);
  // The answer's text when the entry is filled and fresh, without ever loading it: `render` turns
  // the documents into the text the first time, and the text is kept with the entry until it changes.
  std::shared_ptr<const std::string> peekRendered(
      const platform::Query& query,
      const std::function<std::string(std::vector<platform::Document>)>& render);
  void invalidate(const std::string& collection);
  // A document this server has just written: a filled entry takes it in place (scores only rise,
  // so the entry stays exact); anything it cannot place makes the entry load again.
  void written(const std::string& collection, const platform::Document& document);

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    std::uint64_t version = 0;  // moves on with each invalidation
    bool filled = false;
    Clock::time_point loadedAt;
    std::shared_ptr<const std::vector<platform::Document>> top;
    std::map<std::size_t, std::shared_ptr<const std::string>> rendered;  // by limit, for `top`
  };

  const std::chrono::milliseconds maxAge_;
  std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace server
