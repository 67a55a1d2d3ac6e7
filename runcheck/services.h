#pragma once

#include <memory>

#include "hub/config.h"

namespace engine {
class Runtime;
namespace replay {
class RunRecorder;
}
}  // namespace engine

namespace base {
class MainQueue;
class Log;
}  // namespace base

namespace platform {
class SqliteSettings;
class LocalDevice;
class Auth;
class DocumentStore;
class RemoteConnection;
class LocalCloudPlatform;
class AdPresenter;
class LocalAdvertising;
class LocalPush;
class LocalTracking;
}  // namespace platform

namespace runcheck {

class BestRuns;
class RecordedAdvertising;
class SandboxRunViewer;

// The outside services of one run of the hub, made from the configuration and handed to the
// runtime. It owns them in the order they depend on each other, so they close in reverse.
// It must outlive nothing that uses it: destroy it before the runtime.
class Services {
 public:
  // `presenter` shows advertisements; without one they end as the configured policy says.
  Services(engine::Runtime& runtime, const hub::Config& config, bool headless,
           std::unique_ptr<platform::AdPresenter> presenter = nullptr);
  ~Services();

  platform::LocalDevice& device() { return *device_; }
  // Records every run of a play scene; a finished run that beats its game's best is kept.
  engine::replay::RunRecorder& recorder() { return *recorder_; }
  BestRuns& bestRuns() { return *bestRuns_; }

 private:
  void makeRemoteCloud(const hub::Config& config, base::MainQueue& queue, base::Log& log);

  std::unique_ptr<platform::SqliteSettings> settings_;
  std::unique_ptr<platform::LocalDevice> device_;
  std::unique_ptr<platform::RemoteConnection> cloudConnection_;  // only with a cloud server
  std::unique_ptr<platform::Auth> auth_;
  std::unique_ptr<platform::DocumentStore> documents_;
  std::unique_ptr<platform::LocalCloudPlatform> cloudPlatform_;
  std::unique_ptr<platform::AdPresenter> presenter_;
  std::unique_ptr<platform::LocalAdvertising> advertising_;
  std::unique_ptr<platform::LocalPush> push_;
  std::unique_ptr<platform::LocalTracking> tracking_;
  std::unique_ptr<BestRuns> bestRuns_;
  std::unique_ptr<SandboxRunViewer> runViewer_;
  std::unique_ptr<engine::replay::RunRecorder> recorder_;
  std::unique_ptr<RecordedAdvertising> recordedAdvertising_;
  engine::Runtime& runtime_;
};

}  // namespace runcheck
