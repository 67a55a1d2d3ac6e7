/*
 * Looks at intervals whether the competition period is over and has the store close it. The thread
 * and outside callers share check(), which takes one caller at a time and remembers the last error
 * between calls.
 */
#include "server/period_keeper.h"

#include "server/thread_name.h"

namespace server {

PeriodKeeper::PeriodKeeper(CompetitionService& service, std::chrono::milliseconds every)
    : service_(service), every_(every), thread_([this] {
        nameThisThread("period-keeper");
        std::unique_lock lock(mutex_);
        // The wait comes first, so the first look happens one interval after the start. The
        // predicate is tested before sleeping, so a stop requested during check() is not missed.
        // The mutex is released around check() so that the destructor can set stopping_ meanwhile.
        while (!wake_.wait_for(lock, every_, [this] { return stopping_; })) {
          lock.unlock();
          check();
          lock.lock();
        }
      }) {}

PeriodKeeper::~PeriodKeeper() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

std::optional<int> PeriodKeeper::check() {
  std::lock_guard lock(checkMutex_);
  auto& log = service_.telemetry().log();
  auto& store = service_.store();
  const PeriodClosing closing{.now = platform::localNow(), .onlyWhenEnded = true, .by = "server"};
  // A read first, so that a period still running costs no write lock every few seconds.
  const auto period = store.get(platform::kPeriodCollection, platform::kPeriodDocument);
  // A failed read falls through to closePeriod, whose error is then logged below.
  if (period.ok() && (period.documents.empty() || !periodDue(period.documents.front().fields, closing))) {
    lastError_.reset();
    return std::nullopt;
  }
  const auto result = store.closePeriod(closing);
  if (result.error) {
    if (result.error != lastError_) log.error("cannot check whether the period has ended: {}", *result.error);
    lastError_ = result.error;
    return std::nullopt;
  }
  lastError_.reset();
  if (!result.closed) return std::nullopt;
  // This server's own announcements do not come back to it: its rankings are emptied here.
  for (const auto* game : kScoreCollections) service_.collectionChanged({game, std::nullopt});
  log.info("period {} closed: its end has passed; the final top ten of each game is archived",
           *result.closed);
  return result.closed;
}

}  // namespace server
