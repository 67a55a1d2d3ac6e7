#include "server/top_ten_cache.h"

#include "platform/cloud/store_rules.h"

namespace server {

namespace {

platform::QueryResult firstOf(const std::vector<platform::Document>& top, std::size_t count) {
  platform::QueryResult result;
  result.documents.assign(top.begin(),
                          top.begin() + static_cast<std::ptrdiff_t>(std::min(count, top.size())));
  return result;
}

}  // namespace

TopTenCache::TopTenCache(std::chrono::milliseconds maxAge) : maxAge_(maxAge) {}

bool TopTenCache::serves(const platform::Query& query) {
  return platform::isScoreCollection(query.collection) && !query.whereEqual &&
         query.orderByDescending == "score" && query.limit && *query.limit <= kSize;
}

platform::QueryResult TopTenCache::read(
    const platform::Query& query, const std::function<platform::QueryResult(const platform::Query&)>& load) {
  const auto now = Clock::now();
  std::uint64_t version = 0;
  {
    std::lock_guard lock(mutex_);
    auto& entry = entries_[query.collection];
    if (entry.filled && now - entry.loadedAt < maxAge_) return firstOf(*entry.top, *query.limit);
    version = entry.version;
  }
  platform::Query whole = query;
  whole.limit = kSize;
  auto loaded = load(whole);
  if (!loaded.ok()) return loaded;
  auto top = std::make_shared<const std::vector<platform::Document>>(std::move(loaded.documents));
  {
    std::lock_guard lock(mutex_);
    auto& entry = entries_[query.collection];
    // A write that landed while loading may be missing from what was read: keep it unfilled then.
    if (entry.version == version) {
      entry.filled = true;
      entry.loadedAt = now;
      entry.top = top;
    }
  }
  return firstOf(*top, *query.limit);
}

void TopTenCache::invalidate(const std::string& collection) {
  std::lock_guard lock(mutex_);
  auto& entry = entries_[collection];
  ++entry.version;
  entry.filled = false;
}

}  // namespace server
