#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/main_queue.h"
#include "platform/cloud/request_worker.h"
#include "platform/cloud/value.h"
#include "platform/services/tracking.h"
#include "platform/sqlite/sqlite_database.h"

namespace platform {

struct TrackedEvent {
  std::string token;
  Timestamp trackedAt;
};

// Tracking kept in the local cloud's file (table tracking_events), written on the service's own
// worker so the main thread never waits for the disk. A write that fails is logged.
class LocalTracking final : public Tracking {
 public:
  LocalTracking(const std::filesystem::path& cloudFolder, base::MainQueue& mainQueue, base::Log& log);

  void trackEvent(std::string token) override;

  // Blocks until every event tracked so far is stored.
  void flush() { worker_.flush(); }
  // Every stored event, oldest first (the operator's and the tests' view).
  std::vector<TrackedEvent> events();

 private:
  base::Log& log_;
  std::unique_ptr<SqliteDatabase> database_;
  SqliteStatement insert_;
  RequestWorker worker_;  // last: joined before the connection it uses is closed
};

}  // namespace platform
