#include "server/top_ten_cache.h"

#include <algorithm>

#include "platform/cloud/store_rules.h"

namespace server {

namespace {

using Documents = std::vector<platform::Document>;

platform::QueryResult firstOf(const Documents& top, std::size_t count) {
  platform::QueryResult result;
  result.documents.assign(top.begin(),
                          top.begin() + static_cast<std::ptrdiff_t>(std::min(count, top.size())));
  return result;
}

const std::int32_t* scoreOf(const platform::Document& document) {
  return std::get_if<std::int32_t>(document.find("score"));
}

// Whether a document with this score and id comes after `other` in the ranking: highest first,
// equal scores by id, as the store orders them.
bool ranksBelow(std::int32_t score, const std::string& id, const platform::Document& other) {
  const auto otherScore = *scoreOf(other);
  return otherScore > score || (otherScore == score && other.id < id);
}

// Whether a score written elsewhere may change the ten: it is not among them already as high, and
// it is at least as high as the lowest of a full ten.
bool couldEnter(const Documents& top, const ScoreChange& change) {
  const auto held = std::find_if(top.begin(), top.end(), [&](const auto& d) { return d.id == change.id; });
  if (held != top.end()) return *scoreOf(*held) < change.score;
  return top.size() < TopTenCache::kSize || !ranksBelow(change.score, change.id, top.back());
}

// Places a written document in the ten; false when the ten can no longer be known exactly (a
// score that is not an integer).
bool place(Documents& top, const platform::Document& document) {
  const auto* score = scoreOf(document);
  if (!score) return false;
  const auto old = std::find_if(top.begin(), top.end(), [&](const auto& d) { return d.id == document.id; });
  if (old != top.end()) top.erase(old);
  const auto at = std::find_if(top.begin(), top.end(), [&](const platform::Document& d) {
    return !ranksBelow(*score, document.id, d);
  });
  if (at == top.end() && top.size() >= TopTenCache::kSize) return true;
  top.insert(at, document);
  if (top.size() > TopTenCache::kSize) top.pop_back();
  return true;
}

bool allScored(const Documents& top) {
  return std::all_of(top.begin(), top.end(), [](const auto& d) { return scoreOf(d) != nullptr; });
}

}  // namespace

TopTenCache::TopTenCache(std::chrono::milliseconds maxAge) : maxAge_(maxAge) {}

// Must hold for queries given to read() and peekRendered(): entries are keyed by collection alone,
// so a filter or another order would get the wrong list, and both dereference the limit.
bool TopTenCache::serves(const platform::Query& query) {
  return platform::isScoreCollection(query.collection) && !query.whereEqual &&
         query.orderByDescending == "score" && query.limit && *query.limit <= kSize;
}

bool TopTenCache::fresh(const Entry& entry, Clock::time_point now) const {
  return entry.filled && (entry.loading || now - entry.loadedAt < maxAge_);
}

template <typename Item>
void TopTenCache::keepForLoad(Entry& entry, std::vector<Item>& kept, const Item& item) {
  // A load that takes so long that this many changes land meanwhile is not kept: the next read loads.
  if (kept.size() >= kMaxWhileLoading) {
    ++entry.unknownChanges;
    return;
  }
  kept.push_back(item);
}

void TopTenCache::markUnknown(Entry& entry) {
  ++entry.unknownChanges;
  entry.filled = false;
  entry.rendered.clear();
}

platform::QueryResult TopTenCache::read(
    const platform::Query& query, const std::function<platform::QueryResult(const platform::Query&)>& load) {
  std::unique_lock lock(mutex_);
  auto& entry = entries_[query.collection];
  for (;;) {
    if (fresh(entry, Clock::now())) return firstOf(*entry.top, *query.limit);
    if (!entry.loading) break;
    loaded_.wait(lock);
  }
  entry.loading = true;
  entry.writtenWhileLoading.clear();
  entry.announcedWhileLoading.clear();
  const auto unknownBefore = entry.unknownChanges;
  const auto startedAt = Clock::now();
  lock.unlock();
  platform::Query whole = query;
  whole.limit = kSize;
  auto loaded = load(whole);
  lock.lock();
  entry.loading = false;
  loaded_.notify_all();
  if (!loaded.ok()) return entry.filled ? firstOf(*entry.top, *query.limit) : loaded;

  auto top = std::move(loaded.documents);
  // The load read the store at some moment after it started: the writes acknowledged since then
  // are placed again (a write it saw already lands where it is), and a score announced since then
  // that could belong in the ten but is not there means the load missed it.
  bool exact = entry.unknownChanges == unknownBefore && allScored(top);
  for (const auto& document : entry.writtenWhileLoading) exact = exact && place(top, document);
  for (const auto& change : entry.announcedWhileLoading) exact = exact && !couldEnter(top, change);
  entry.writtenWhileLoading.clear();
  entry.announcedWhileLoading.clear();
  auto result = firstOf(top, *query.limit);
  entry.top = std::make_shared<const Documents>(std::move(top));
  entry.filled = exact;
  entry.loadedAt = startedAt;
  entry.rendered.clear();
  return result;
}

void TopTenCache::written(const std::string& collection, const platform::Document& document) {
  std::lock_guard lock(mutex_);
  auto& entry = entries_[collection];
  if (entry.loading) keepForLoad(entry, entry.writtenWhileLoading, document);
  if (!entry.filled) return;
  const auto* score = scoreOf(document);
  const auto& held = *entry.top;
  const bool isHeld =
      std::any_of(held.begin(), held.end(), [&](const auto& d) { return d.id == document.id; });
  if (score && !isHeld && held.size() >= kSize && ranksBelow(*score, document.id, held.back())) return;
  auto top = held;
  if (!place(top, document)) return markUnknown(entry);
  entry.top = std::make_shared<const Documents>(std::move(top));
  entry.rendered.clear();
}

void TopTenCache::changed(const CollectionChange& change) {
  std::lock_guard lock(mutex_);
  auto& entry = entries_[change.collection];
  if (!change.scores) return markUnknown(entry);
  if (entry.loading) {
    for (const auto& score : *change.scores) keepForLoad(entry, entry.announcedWhileLoading, score);
  }
  if (!entry.filled) return;
  const auto& held = *entry.top;
  if (std::any_of(change.scores->begin(), change.scores->end(),
                  [&](const ScoreChange& score) { return couldEnter(held, score); })) {
    entry.filled = false;
    entry.rendered.clear();
  }
}

std::shared_ptr<const std::string> TopTenCache::peekRendered(
    const platform::Query& query, const std::function<std::string(std::vector<platform::Document>)>& render) {
  std::shared_ptr<const Documents> top;
  {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(query.collection);
    if (it == entries_.end() || !fresh(it->second, Clock::now())) return nullptr;
    if (const auto text = it->second.rendered.find(*query.limit); text != it->second.rendered.end())
      return text->second;
    top = it->second.top;
  }
  auto text = std::make_shared<const std::string>(render(firstOf(*top, *query.limit).documents));
  std::lock_guard lock(mutex_);
  auto& entry = entries_[query.collection];
  if (entry.filled && entry.top == top) entry.rendered[*query.limit] = text;
  return text;
}

}  // namespace server
