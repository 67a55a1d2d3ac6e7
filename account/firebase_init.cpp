#include "account/firebase_init.h"

#include "engine/runtime.h"
#include "platform/cloud/cloud_platform.h"

namespace account {

void FirebaseInit::start() {
  engine::Runtime& rt = runtime();
  auto* cloud = rt.service<platform::CloudPlatform>();
  if (!cloud) {
    rt.log().warning("No cloud platform: usage statistics stay off");
    return;
  }
  // Runs on the platform's worker thread; switching the statistics on is all it does.
  cloud->checkDependencies([cloud](platform::DependencyStatus) { cloud->setAnalyticsEnabled(true); });
}

}  // namespace account
