/*
 * Stores each tracked event as a row, written by a worker and read back on the caller's thread.
 * Both sides use one database connection, so reading first waits for the worker to go idle. A
 * database that fails to open leaves the object usable: the failure is logged once here and again
 * for each event lost.
 */
#include "platform/services/local_tracking.h"

#include <fmt/format.h>

#include "platform/cloud/cloud_database.h"

namespace platform {

LocalTracking::LocalTracking(const std::filesystem::path& cloudFolder, base::MainQueue& mainQueue,
                             base::Log& log)
    : log_(log),
      database_(openCloudDatabase(cloudFolder)),
      insert_(database_->prepare("INSERT INTO tracking_events (token, tracked_at) VALUES (?1, ?2)")),
      worker_(mainQueue, std::chrono::milliseconds(0)) {
  if (!database_->ok()) log_.error(fmt::format("event tracking unavailable: {}", database_->error()));
}

void LocalTracking::trackEvent(std::string token) {
  // Taken before queueing, so a slow disk does not shift the recorded time.
  const auto trackedAt = timestampNow();
  worker_.submit([this, token = std::move(token), trackedAt]() -> std::function<void()> {
    if (!database_->ok()) {
      log_.warning(fmt::format("event {} not tracked: {}", token, database_->error()));
      return {};
    }
    auto run = insert_.run();
    run.bind(1, std::string_view(token)).bind(2, std::int64_t{trackedAt.time_since_epoch().count()});
    if (run.step() != StepResult::Done) {
      database_->noteFailure("storing a tracked event");
      log_.warning(fmt::format("event {} not tracked: {}", token, database_->error()));
    }
    return {};
  });
}

std::vector<TrackedEvent> LocalTracking::events() {
  flush();  // the worker is idle now, so the connection is free for this thread
  std::vector<TrackedEvent> events;
  auto select = database_->prepare("SELECT token, tracked_at FROM tracking_events ORDER BY event");
  // A failed prepare gives an empty list, the same result as having no events.
  if (!select.valid()) return events;
  auto run = select.run();
  // An error also ends the loop, returning the rows read so far.
  while (run.step() == StepResult::Row) {
    events.push_back(
        {std::string(run.columnText(0)), Timestamp(std::chrono::microseconds(run.columnInt(1)))});
  }
  return events;
}

}  // namespace platform
