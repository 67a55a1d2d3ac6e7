#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/document_store.h"
#include "server/store.h"

namespace server {

// The ten best score documents of each score collection, kept in memory so that a ranking read
// costs no store round trip, at any write rate. A write through this server is placed in the held
// ten at once (scores only rise, so the ten stay exact). The ten are loaded again only when what
// changed cannot be known here: after another server announced a score that could enter them,
// after a change announced without its scores, and once they are older than `maxAge` (which
// bounds how long a change by a process that announces nothing, such as the operator's tool,
// stays unseen). While one reader loads, the others keep reading the held ten when there are any;
// writes that land meanwhile are placed in what the load brings.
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
  // The answer's text when the entry is filled and needs no load, without ever loading it: `render`
  // turns the documents into the text the first time, and the text is kept until the ten change.
  std::shared_ptr<const std::string> peekRendered(
      const platform::Query& query,
      const std::function<std::string(std::vector<platform::Document>)>& render);
  // Another server changed the collection: scores it names that could enter the ten make them load
  // again (as does a change whose scores are not known).
  void changed(const CollectionChange& change);
  // A document this server has just written.
  void written(const std::string& collection, const platform::Document& document);

 private:
  using Clock = std::chrono::steady_clock;
  using Documents = std::vector<platform::Document>;
  struct Entry {
    bool filled = false;               // `top` is exact
    bool loading = false;              // a reader is loading the ten
    std::uint64_t unknownChanges = 0;  // counts changes whose effect on the ten cannot be known
    Clock::time_point loadedAt;
    std::shared_ptr<const Documents> top;
    Documents writtenWhileLoading;  // placed in the loaded ten, in the order they came
    std::vector<ScoreChange> announcedWhileLoading;
    std::map<std::size_t, std::shared_ptr<const std::string>> rendered;  // by limit, for `top`
  };

  static constexpr std::size_t kMaxWhileLoading = 100'000;

  bool fresh(const Entry& entry, Clock::time_point now) const;
  template <typename Item>
  static void keepForLoad(Entry& entry, std::vector<Item>& kept, const Item& item);
  void markUnknown(Entry& entry);

  const std::chrono::milliseconds maxAge_;
  std::mutex mutex_;
  std::condition_variable loaded_;
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace server
