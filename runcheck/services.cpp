/*
 * Turns one hub configuration into a working set of services and lends them to the runtime, which
 * finds them by interface. The constructor builds from the bottom up: settings and device, then
 * sign-in and documents (a remote server or a local folder), then advertising, and finally the run
 * recorder, whose finished runs are offered to the best runs and from there to the cloud.
 * Ownership stays here throughout, since the runtime gets only non-owning pointers. The destructor
 * therefore ends the run in progress while the services are still lent, then withdraws them before
 * the members are destroyed.
 */
#include "runcheck/services.h"

#include "account/fire_store_manager.h"
#include "account/kept_runs.h"
#include "engine/replay/run_recorder.h"
#include "engine/runtime.h"
#include "platform/cloud/local_auth.h"
#include "platform/cloud/local_cloud_platform.h"
#include "platform/cloud/local_document_store.h"
#include "platform/device/local_device.h"
#include "platform/mail/folder_mailer.h"
#include "platform/remote/remote_auth.h"
#include "platform/remote/remote_document_store.h"
#include "platform/services/local_advertising.h"
#include "platform/services/local_push.h"
#include "platform/services/local_tracking.h"
#include "platform/services/policy_ad_presenter.h"
#include "platform/settings/sqlite_settings.h"
#include "runcheck/best_runs.h"
#include "runcheck/recorded_advertising.h"
#include "runcheck/run_verifier.h"
#include "runcheck/run_viewer.h"
#include "runcheck/scenes.h"

namespace runcheck {

namespace {
// The runtime finds services through shared pointers; these do not own what they point at.
template <class Interface, class Implementation>
void lend(engine::Runtime& runtime, Implementation& service) {
  // Aliasing an empty owner gives a non-null pointer with no reference count behind it. Copying or
  // dropping it never deletes the service, and a copy does not keep the service alive either.
  runtime.provide<Interface>(std::shared_ptr<Interface>(std::shared_ptr<void>(), &service));
}
}  // namespace

Services::Services(engine::Runtime& runtime, const hub::Config& config, bool headless,
                   std::unique_ptr<platform::AdPresenter> presenter)
    : runtime_(runtime) {
  base::Log& log = runtime.log();
  base::MainQueue& queue = runtime.mainQueue();
  // Without a cloudDir, the device's files and the local cloud's share dataDir. Tracking uses this
  // folder as well, even when a cloud server is configured.
  std::filesystem::path cloudFolder = config.cloudDir.empty() ? config.dataDir : config.cloudDir;
  // The cast drops fractions of a millisecond: 0.25 seconds gives 250, and 0.0004 gives 0.
  auto latency = std::chrono::milliseconds(static_cast<long>(config.cloudLatencySeconds * 1000));

  // Settings go in first because callbacks made further down read them through the runtime.
  settings_ = std::make_unique<platform::SqliteSettings>(config.dataDir, log);
  runtime.setSettings(settings_.get());

  platform::LocalDeviceConfig deviceConfig;
  deviceConfig.appVersion = config.appVersion;
  deviceConfig.dataFolder = config.dataDir;
  deviceConfig.headless = headless;
  device_ = std::make_unique<platform::LocalDevice>(deviceConfig, log);

  // Either branch must fill both auth_ and documents_, as they are dereferenced below without a
  // check.
  if (!config.cloudUrl.empty()) {
    makeRemoteCloud(config, queue, log);
  } else {
    platform::LocalAuthOptions authOptions;
    authOptions.cloudFolder = cloudFolder;
    authOptions.deviceFolder = config.dataDir;
    authOptions.latency = latency;
    // With no server, the codes for new passwords are "mailed" into the cloud folder's mail/.
    auto auth = std::make_unique<platform::LocalAuth>(
        authOptions, queue, log, std::make_shared<platform::FolderMailer>(cloudFolder / "mail"));

    platform::LocalDocumentStoreOptions storeOptions;
    storeOptions.cloudFolder = cloudFolder;
    storeOptions.latency = latency;
    // The local cloud plays the runs it is sent with this build's games, as the server does.
    storeOptions.verifier = std::make_shared<ReplayVerifier>(config.appVersion);
    // The store keeps to the concrete LocalAuth, so it is made before the pointer becomes a plain
    // Auth. Moving the pointer into auth_ leaves the object at the same address.
    documents_ = std::make_unique<platform::LocalDocumentStore>(storeOptions, queue, *auth);
    auth_ = std::move(auth);
  }
  cloudPlatform_ = std::make_unique<platform::LocalCloudPlatform>(queue);

  // The presenter is held as a member because the advertising service is given only a reference to
  // it.
  presenter_ =
      presenter ? std::move(presenter) : std::make_unique<platform::PolicyAdPresenter>(config.adPolicy);
  platform::AdPacing pacing;
  pacing.interstitialCapSeconds = config.interstitialCapSeconds;
  advertising_ = std::make_unique<platform::LocalAdvertising>(queue, *presenter_, pacing, &log);
  push_ = std::make_unique<platform::LocalPush>(queue, config.pushPermissionGranted);
  tracking_ = std::make_unique<platform::LocalTracking>(cloudFolder, queue, log);

  lend<platform::Device>(runtime, *device_);
  lend<platform::Auth>(runtime, *auth_);
  lend<platform::DocumentStore>(runtime, *documents_);
  lend<platform::CloudPlatform>(runtime, *cloudPlatform_);
  // Both callbacks look things up when they are called, not now, so they see the current score and
  // whichever store manager exists then. With no manager, the run is simply not announced to the
  // cloud.
  bestRuns_ = std::make_unique<BestRuns>(
      config.dataDir, log,
      [&runtime](const std::string& game) { return runtime.settings().getInt(bestScoreKey(game)); },
      [&runtime](const std::string& game) {
        // A kept run goes to the cloud once it is on disk, after the score it made.
        if (auto* store = account::FireStoreManager::Instance(runtime)) store->runKept(scoreCollection(game));
      });
  lend<account::KeptRuns>(runtime, *bestRuns_);
  runViewer_ = std::make_unique<SandboxRunViewer>(config, headless, log);
  lend<account::RunViewer>(runtime, *runViewer_);
  // The callback refers to the best runs directly, so they have to be made before the recorder and
  // be destroyed after it.
  recorder_ = std::make_unique<engine::replay::RunRecorder>(
      runtime, config.appVersion, playScenes(),
      [&bests = *bestRuns_](const engine::replay::Replay& run) { bests.offer(run); });
  // Games get this wrapper as their Advertising, not the plain service, so their requests pass by
  // the recorder.
  recordedAdvertising_ = std::make_unique<RecordedAdvertising>(*advertising_, *recorder_);
  lend<platform::Advertising>(runtime, *recordedAdvertising_);
  lend<platform::Push>(runtime, *push_);
  lend<platform::Tracking>(runtime, *tracking_);
}

void Services::makeRemoteCloud(const hub::Config& config, base::MainQueue& queue, base::Log& log) {
  platform::RemoteOptions options;
  std::string why;
  // The configuration loader has checked the address already.
  options.url = *platform::parseCloudUrl(config.cloudUrl, why);
  options.timeout = std::chrono::milliseconds(static_cast<long>(config.cloudTimeoutSeconds * 1000));
  options.caFile = config.cloudCaFile;
  options.deviceFolder = config.dataDir;
  // Sign-in and documents share this one connection by reference. It is declared before them, so
  // it is destroyed after both.
  cloudConnection_ = std::make_unique<platform::RemoteConnection>(options, queue, log);
  auth_ = std::make_unique<platform::RemoteAuth>(*cloudConnection_, log);
  documents_ = std::make_unique<platform::RemoteDocumentStore>(*cloudConnection_, log);
}

// Finishing the recorder can offer a last run, which reads the best score from the settings and
// may reach the cloud store, so it has to come before anything is withdrawn.
Services::~Services() {
  // A run still in progress when the app closes ends here, its best kept like any other.
  recorder_->finish();
  recorder_.reset();
  // Nothing may reach a service once it is gone.
  runtime_.provide<account::RunViewer>(nullptr);
  runtime_.provide<account::KeptRuns>(nullptr);
  runtime_.provide<platform::Tracking>(nullptr);
  runtime_.provide<platform::Push>(nullptr);
  runtime_.provide<platform::Advertising>(nullptr);
  runtime_.provide<platform::CloudPlatform>(nullptr);
  runtime_.provide<platform::DocumentStore>(nullptr);
  runtime_.provide<platform::Auth>(nullptr);
  runtime_.provide<platform::Device>(nullptr);
  // The runtime holds a bare pointer here, so it is cleared before settings_ is destroyed, which
  // happens after this body.
  runtime_.setSettings(nullptr);
}

}  // namespace runcheck
