/*
 * Keeps the top documents of each score collection, and the texts rendered from them, so that
 * ranking queries need not reach the store. read() fills an entry, written() updates it in place
 * or marks it unfilled, and peekRendered() answers only from a filled, fresh one. Loading and
 * rendering run without the mutex; each entry's version, raised by every write or invalidation,
 * shows afterwards whether the result may be kept. The document lists are shared and immutable, so
 * a reader can go on using one after it has been replaced.
 */
#include "server/top_ten_cache.h"

#include <algorithm>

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

// Must hold for queries given to read() and peekRendered(): entries are keyed by collection alone,
// so a filter or another order would get the wrong list, and both dereference the limit.
bool TopTenCache::serves(const platform::Query& query) {
  return platform::isScoreCollection(query.collection) && !query.whereEqual &&
         query.orderByDescending == "score" && query.limit && *query.limit <= kSize;
}

platform::QueryResult TopTenCache::read(
    const platform::Query& query, const std::function<platform::QueryResult(const platform::Query&)>& load) {
  // Taken before the load, so the time spent loading counts towards the entry's age.
  const auto now = Clock::now();
  std::uint64_t version = 0;
  {
    std::lock_guard lock(mutex_);
    auto& entry = entries_[query.collection];
    if (entry.filled && now - entry.loadedAt < maxAge_) return firstOf(*entry.top, *query.limit);
    version = entry.version;
  }
  platform::Query whole = query;
  // Loads the full size whatever was asked, so that one entry serves every smaller limit: a query
  // for 3 fills it, and a later one for kSize finds it ready.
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
      entry.rendered.clear();
    }
  }
  return firstOf(*top, *query.limit);
}

void TopTenCache::written(const std::string& collection, const platform::Document& document) {
  std::lock_guard lock(mutex_);
  auto& entry = entries_[collection];
  ++entry.version;  // a load that read the store before this write must not be kept
  entry.rendered.clear();
  if (!entry.filled) return;
  const auto scoreOf = [](const platform::Document& d) { return std::get_if<std::int32_t>(d.find("score")); };
  const auto* score = scoreOf(document);
  // Works on a copy, because readers may hold the current list outside the lock.
  auto top = *entry.top;
  const auto old = std::find_if(top.begin(), top.end(), [&](const auto& d) { return d.id == document.id; });
  if (old != top.end()) top.erase(old);
  const bool allScored =
      std::all_of(top.begin(), top.end(), [&](const auto& d) { return scoreOf(d) != nullptr; });
  // Only a rising integer score is certain to keep the entry exact; anything else is read again.
  if (!score || !allScored) {
    entry.filled = false;
    return;
  }
  // Highest first, equal scores by id, as the store orders them.
  const auto place = std::find_if(top.begin(), top.end(), [&](const platform::Document& d) {
    const auto other = *scoreOf(d);
    return other < *score || (other == *score && d.id > document.id);
  });
  if (place == top.end() && top.size() >= kSize) {
    entry.top = std::make_shared<const std::vector<platform::Document>>(std::move(top));
    return;
  }
  top.insert(place, document);
  if (top.size() > kSize) top.pop_back();
  entry.top = std::make_shared<const std::vector<platform::Document>>(std::move(top));
}

std::shared_ptr<const std::string> TopTenCache::peekRendered(
    const platform::Query& query, const std::function<std::string(std::vector<platform::Document>)>& render) {
  std::shared_ptr<const std::vector<platform::Document>> top;
  std::uint64_t version = 0;
  {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(query.collection);
    if (it == entries_.end() || !it->second.filled || Clock::now() - it->second.loadedAt >= maxAge_)
      return nullptr;
    if (const auto text = it->second.rendered.find(*query.limit); text != it->second.rendered.end())
      return text->second;
    top = it->second.top;
    version = it->second.version;
  }
  auto text = std::make_shared<const std::string>(render(firstOf(*top, *query.limit).documents));
  std::lock_guard lock(mutex_);
  auto& entry = entries_[query.collection];
  // The version alone is not enough: a reload after expiry replaces the list without raising it,
  // and comparing the pointers catches that. A text that came too late is still returned, but not
  // kept.
  if (entry.version == version && entry.top == top) entry.rendered[*query.limit] = text;
  return text;
}

void TopTenCache::invalidate(const std::string& collection) {
  std::lock_guard lock(mutex_);
  auto& entry = entries_[collection];
  // Makes a load already under way fail its version check, so it cannot refill the entry with what
  // it read earlier.
  ++entry.version;
  entry.filled = false;
  entry.rendered.clear();
}

}  // namespace server
