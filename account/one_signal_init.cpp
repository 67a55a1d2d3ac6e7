/*
 * Sets the app up for push notifications through a component that claims the single instance in
 * awake. The registered one then configures the push service in start, between beginInit and
 * endInit, and asks for permission last.
 */
#include "account/one_signal_init.h"

#include "engine/runtime.h"
#include "hub/config.h"
#include "hub/single_instance.h"
#include "platform/services/push.h"

namespace account {

OneSignalInit* OneSignalInit::Instance(engine::Runtime& runtime) {
  return hub::instanceOf<OneSignalInit>(runtime);
}

void OneSignalInit::awake() {
  hub::claimInstance(*this, hub::Duplicate::RemoveComponent, true);
}

void OneSignalInit::start() {
  engine::Runtime& rt = runtime();
  // A duplicate turned away in awake can still reach this point, and going on would run the push
  // setup twice.
  if (Instance(rt) != this) return;
  auto* push = rt.service<platform::Push>();
  if (!push) {
    rt.log().warning("No push service: notifications are not set up");
    return;
  }
  push->beginInit(hub::config(rt).pushAppId);
  // Opening a notification only brings the app up.
  push->setNotificationOpenedHandler([](const platform::PushNotification&) {});
  push->setInitSettings({.autoPrompt = false, .inAppLaunchUrl = false});
  push->endInit();
  push->setForegroundDisplay(platform::PushDisplay::Notification);
  // The callback captures the log, not the component, so the answer does not depend on this
  // object.
  base::Log* log = &rt.log();
  push->promptForPermission([log](bool granted) {
    log->info(std::string("Notification permission answer: ") + (granted ? "True" : "False"));
  });
}

}  // namespace account
