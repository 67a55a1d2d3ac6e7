#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/cloud/auth.h"
#include "platform/cloud/document_store.h"
#include "platform/cloud/run_verifier.h"
#include "server/store.h"
#include "server/telemetry.h"

namespace server {

// Where a run sent to the server stands, as its sender is told.
struct RunOutcome {
  platform::RunResult result;
  bool otherVersion = false;  // refused because another app version recorded it
};

// The runs devices send to be verified: each is kept in the store, then played again by a pool
// of threads with the verifier. A run that reaches the end it claims is ranked: the server writes
// the score document itself (never lowering the score ranked already, never for a banned
// account) and keeps the replay so it can be watched. One run is pending a score document at a
// time: a newer run replaces it, and an older one still being played settles nothing. Without a
// verifier the runs stay pending; they, and any left pending by a stop, are played at the next
// start.
class VerifiedRuns {
 public:
  // Told of each score document the runs rank, once it is written.
  using Ranked = std::function<void(const std::string& collection, const platform::Document& document)>;
  using Done = std::function<void(RunOutcome)>;

  VerifiedRuns(Store& store, Telemetry& telemetry, std::shared_ptr<const platform::RunVerifier> verifier,
               std::size_t threads, Ranked ranked);
  ~VerifiedRuns();
  VerifiedRuns(const VerifiedRuns&) = delete;
  VerifiedRuns& operator=(const VerifiedRuns&) = delete;

  // Keeps the run of `account` for `collection`/`id` and queues it. `done` gets the outcome once
  // it is settled, or "pending" after `wait` (or at once, with no verifier); on the thread that
  // settles it, or this one.
  void submit(const platform::Account& account, const std::string& collection, const std::string& id,
              std::string replay, std::chrono::milliseconds wait, Done done);

 private:
  struct Waiter {
    std::chrono::steady_clock::time_point deadline;
    Done done;
  };

  void requeuePending();
  void play();
  void answerWaiters();
  // Plays one queued run and settles it; what its sender is told.
  RunOutcome verifyAndSettle(const PendingRun& queued);
  RunOutcome settle(const PendingRun& run, const platform::RunCheck& check);
  RunOutcome rank(const PendingRun& run, const platform::RunCheck& check);
  void answer(std::int64_t number, const RunOutcome& outcome);
  std::mutex& documentLock(const std::string& collection, const std::string& id);

  Store& store_;
  Telemetry& telemetry_;
  const std::shared_ptr<const platform::RunVerifier> verifier_;
  const Ranked ranked_;

  // Keeping a run and settling one of the same document take turns, so that a run kept while an
  // older one settles is never overwritten by it.
  std::array<std::mutex, 64> documentLocks_;

  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable waiting_;
  std::deque<PendingRun> queue_;                 // without replays: each is read when it is played
  std::multimap<std::int64_t, Waiter> waiters_;  // by the number of the run they wait for
  bool stopping_ = false;
  std::vector<std::thread> players_;
  std::thread timekeeper_;  // answers the waiters whose time is up
};

}  // namespace server
