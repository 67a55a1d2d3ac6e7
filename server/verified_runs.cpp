/*
 * Keeps submitted runs in the store, plays them on a pool of threads and tells each sender the
 * outcome. A submitted run is stored first, then queued with a waiter; a player thread verifies
 * it, then refuses it or writes its score, and answers the waiter. A timekeeper thread answers
 * waiters whose time is up, while their runs go on being played. One mutex guards the queue, the
 * waiters and the stop flag; the document locks guard what the store holds for a document. A store
 * or verifier failure during play leaves the run unsettled.
 */
#include "server/verified_runs.h"

#include <fmt/format.h>

#include "platform/cloud/run_ranking.h"
#include "server/thread_name.h"

namespace server {

namespace {

using platform::RunState;

RunOutcome pending(const std::string& id) {
  return {{id, RunState::Pending, 0, {}, std::nullopt}, false};
}

RunOutcome refused(const std::string& id, std::string reason, bool otherVersion = false) {
  return {{id, RunState::Refused, 0, std::move(reason), std::nullopt}, otherVersion};
}

// Pending, not Refused: a store error says nothing against the run itself.
RunOutcome storeFailed(const std::string& id, std::string error) {
  return {{id, RunState::Pending, 0, {}, std::move(error)}, false};
}

}  // namespace

VerifiedRuns::VerifiedRuns(Store& store, Telemetry& telemetry,
                           std::shared_ptr<const platform::RunVerifier> verifier, std::size_t threads,
                           Ranked ranked)
    : store_(store), telemetry_(telemetry), verifier_(std::move(verifier)), ranked_(std::move(ranked)) {
  if (!verifier_) {
    telemetry_.log().warn("no run verifier: runs sent are kept pending, and no score is ranked");
    return;
  }
  // Done before any player starts, so runs left from the last stop are queued ahead of new ones.
  requeuePending();
  // A thread count of 0 still gives one player; with none, queued runs would never be played.
  for (std::size_t i = 0; i < std::max<std::size_t>(1, threads); ++i) {
    players_.emplace_back([this] {
      nameThisThread("hubcloud-runs");
      play();
    });
  }
  timekeeper_ = std::thread([this] { answerWaiters(); });
}

VerifiedRuns::~VerifiedRuns() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so that a thread which has just found nothing to do cannot miss the
    // notification before it sleeps.
    stopping_ = true;
  }
  queued_.notify_all();
  waiting_.notify_all();
  // A player looks at the stop flag only between runs, so this can last as long as the
  // verification in hand.
  for (auto& player : players_) player.join();
  if (timekeeper_.joinable()) timekeeper_.join();
  // What is still queued stays pending in the store, and is played at the next start.
  for (auto& [number, waiter] : waiters_) waiter.done(pending(""));
}

void VerifiedRuns::requeuePending() {
  auto list = store_.pendingRuns();
  if (list.error) {
    telemetry_.log().error("cannot read the pending runs (they are played at the next start): {}",
                           *list.error);
    return;
  }
  if (list.runs.empty()) return;
  telemetry_.log().info("{} pending run{} queued to be verified", list.runs.size(),
                        list.runs.size() == 1 ? "" : "s");
  telemetry_.metrics().runsQueued(static_cast<std::int64_t>(list.runs.size()));
  std::lock_guard lock(mutex_);
  for (auto& run : list.runs) queue_.push_back(std::move(run));
}

// Spreads documents over a fixed set of mutexes by hash. The same document always gets the same
// one; two documents may share one, which only makes them take turns. A thread must not take a
// second while holding one.
std::mutex& VerifiedRuns::documentLock(const std::string& collection, const std::string& id) {
  const auto key = std::hash<std::string>{}(collection) ^ (std::hash<std::string>{}(id)*31);
  return documentLocks_[key % documentLocks_.size()];
}

void VerifiedRuns::submit(const platform::Account& account, const std::string& collection,
                          const std::string& id, std::string replay, std::chrono::milliseconds wait,
                          Done done) {
  PendingRun run{0, collection, id, account.id, std::move(replay)};
  KeptRun kept;
  {
    std::lock_guard lock(documentLock(collection, id));
    kept = store_.keepRun(run);
  }
  if (kept.error) return done(storeFailed(id, *kept.error));
  run.number = kept.number;
  // The queue carries only the number and names; the player reads the replay back from the store
  // by number.
  run.replay.clear();
  if (!verifier_) return done(pending(id));
  telemetry_.metrics().runsQueued(1);
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return done(pending(id));
    // Queued and given its waiter under one lock, so no player can finish the run before the
    // waiter is there to be answered.
    queue_.push_back(std::move(run));
    waiters_.emplace(kept.number, Waiter{std::chrono::steady_clock::now() + wait, std::move(done)});
  }
  queued_.notify_one();
  waiting_.notify_one();
}

void VerifiedRuns::play() {
  while (true) {
    PendingRun queued;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      queued = std::move(queue_.front());
      queue_.pop_front();
    }
    const auto outcome = verifyAndSettle(queued);
    telemetry_.metrics().runsQueued(-1);
    answer(queued.number, outcome);
  }
}

void VerifiedRuns::answerWaiters() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const auto now = std::chrono::steady_clock::now();
    auto earliest = std::chrono::steady_clock::time_point::max();
    std::vector<Done> due;
    for (auto it = waiters_.begin(); it != waiters_.end();) {
      if (it->second.deadline > now) {
        earliest = std::min(earliest, it->second.deadline);
        ++it;
      } else {
        // Taken out of the map under the lock, so answer() cannot find this waiter and call it a
        // second time.
        due.push_back(std::move(it->second.done));
        it = waiters_.erase(it);
      }
    }
    if (!due.empty()) {
      // Answered without the lock, which the answers' runs may be settling under.
      lock.unlock();
      for (auto& done : due) done(pending(""));
      lock.lock();
      // Waiters may have come or gone while the lock was free, so the earliest deadline is worked
      // out afresh.
      continue;
    }
    // No waiter is left, so sleep until submit() or the destructor notifies. Otherwise sleep to
    // the nearest deadline: with deadlines at 100 and 300 ms and the time at 150, the first is
    // answered, and the next pass waits until 300.
    if (earliest == std::chrono::steady_clock::time_point::max()) {
      waiting_.wait(lock);
    } else {
      waiting_.wait_until(lock, earliest);
    }
  }
}

// Moves the callbacks out under the lock and calls them after it, since one that called submit()
// would need the same mutex. When the waiter has already timed out the range is empty and nobody
// is told.
void VerifiedRuns::answer(std::int64_t number, const RunOutcome& outcome) {
  std::vector<Done> answered;
  {
    std::lock_guard lock(mutex_);
    auto [first, last] = waiters_.equal_range(number);
    for (auto it = first; it != last; ++it) answered.push_back(std::move(it->second.done));
    waiters_.erase(first, last);
  }
  for (auto& done : answered) done(outcome);
}

// Looks the run up twice: first for its replay, then again under the document lock once it is
// played. Playing happens outside that lock, so a newer run of the document can be kept meanwhile.
// If run 8 replaces run 7 during play, the second lookup of 7 finds nothing and 7 is refused
// without touching the score.
RunOutcome VerifiedRuns::verifyAndSettle(const PendingRun& queued) {
  auto lookup = store_.pendingRun(queued.number);
  if (lookup.error) {
    telemetry_.log().error("cannot read the run of {} in {} (it is played at the next start): {}", queued.id,
                           queued.collection, *lookup.error);
    return pending(queued.id);
  }
  if (!lookup.run) return refused(queued.id, "a newer run of the same score replaced it");
  platform::RunCheck check;
  try {
    check = verifier_->verify(lookup.run->replay);
  } catch (const std::exception& error) {
    telemetry_.log().error("the verifier failed on the run of {} in {} (it is played at the next start): {}",
                           queued.id, queued.collection, error.what());
    return pending(queued.id);
  }
  // Not a refusal: the verifier could not judge the run, so it stays in the store.
  if (check.unplayable) {
    telemetry_.log().error(
        "the verifier could not play the run of {} in {} (it is played at the next start): {}", queued.id,
        queued.collection, check.reason);
    return pending(queued.id);
  }
  std::lock_guard lock(documentLock(queued.collection, queued.id));
  // Played, the run settles only if it is still the document's pending run; a newer one sent
  // meanwhile is the one that counts. (A number names one run for good, so its replay is the one
  // read before.)
  const auto still = store_.pendingRun(queued.number);
  if (still.error) return pending(queued.id);
  if (!still.run) return refused(queued.id, "a newer run of the same score replaced it");
  return settle(*lookup.run, check);
}

RunOutcome VerifiedRuns::settle(const PendingRun& run, const platform::RunCheck& check) {
  std::optional<RunOutcome> refusal;
  if (auto why = platform::refusePlayedRun(check, run.collection)) {
    refusal = refused(run.id, std::move(*why), check.otherVersion);
  } else if (const auto ban = store_.banOf(run.accountId); ban.error) {
    return storeFailed(run.id, *ban.error);
  } else if (ban.reason) {
    refusal = refused(run.id, fmt::format("the account is banned: {}", *ban.reason));
  }
  if (!refusal) return rank(run, check);
  // Settled without a replay. The refusal is counted and logged only after this succeeds, so a run
  // left pending is not counted as refused.
  if (auto settled = store_.settleRun(run, std::nullopt); settled.error)
    return storeFailed(run.id, *settled.error);
  telemetry_.metrics().runRefused();
  telemetry_.log().warn("run of {} in {} refused: {}", run.id, run.collection, refusal->result.reason);
  return *refusal;
}

RunOutcome VerifiedRuns::rank(const PendingRun& run, const platform::RunCheck& check) {
  const auto account = store_.accountById(run.accountId);
  if (account.error) return storeFailed(run.id, *account.error);
  if (!account.account) {
    store_.settleRun(run, std::nullopt);
    telemetry_.metrics().runRefused();
    telemetry_.log().warn("run of {} in {} refused: its account no longer exists", run.id, run.collection);
    return refused(run.id, "the account that sent the run no longer exists");
  }
  const platform::Fields fields = platform::rankedScore(
      check, {account.account->id, account.account->email, account.account->displayName});
  // Tells apart the two ways the write can fail: notLower turned it down, or the store failed.
  // Only the second leaves the run pending; the first still settles it as verified, but without a
  // replay and not ranked.
  bool lower = false;
  const auto notLower = [&lower, &check](const platform::Document* stored) {
    auto higher = platform::keepsRankedScore(check, stored);
    lower = higher.has_value();
    return higher;
  };
  // Written before the run is settled: the other way round, a failed write would lose the score
  // with no pending run left to repeat it.
  const auto written = store_.write(run.collection, run.id, fields, notLower);
  // A failure of the store leaves the run pending: it is played again at the next start.
  if (!written.ok() && !lower) return storeFailed(run.id, *written.error);
  const bool isRanked = written.ok();
  std::optional<std::string_view> replay;
  if (isRanked) replay = run.replay;
  if (auto settled = store_.settleRun(run, replay); settled.error) return storeFailed(run.id, *settled.error);
  // Runs with the document lock held, so the callback must not call submit(), which may need the
  // same lock.
  if (isRanked) ranked_(run.collection, platform::Document{run.id, fields});
  telemetry_.metrics().runVerified();
  telemetry_.log().info("run of {} in {} verified: score {} in {} s{}", run.id, run.collection, check.score,
                        check.playSeconds,
                        isRanked ? ", ranked" : fmt::format(", not ranked: {}", *written.error));
  return {{run.id, RunState::Verified, check.score, {}, std::nullopt}, false};
}

}  // namespace server
