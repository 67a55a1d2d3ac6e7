/*
 * Signs the player out on the device first and then at the authentication service, so the stored
 * sign-in is gone even when the service is absent or answers with an error. The reload variant
 * passes the scene reload as the completion callback.
 */
#include "account/sign_out.h"

#include "engine/runtime.h"
#include "hub/settings_keys.h"
#include "platform/cloud/auth.h"

namespace account {

void signOutPlayer(engine::Runtime& runtime, std::function<void()> done) {
  base::Settings& settings = runtime.settings();
  for (const char* key : {hub::keys::kLoggedIn, hub::keys::kUsername, hub::keys::kEmail})
    settings.deleteKey(key);
  auto* auth = runtime.service<platform::Auth>();
  if (!auth) {
    runtime.log().warning("No authentication service: signed out on this device only");
    if (done) runtime.mainQueue().post(std::move(done));
    return;
  }
  // The answer may come after this function has returned, so the callback carries a pointer to the
  // log, which must still exist then.
  base::Log* log = &runtime.log();
  auth->signOut([log, done = std::move(done)](const platform::AuthResult& result) {
    if (result.ok()) {
      log->info("Signed out");
    } else {
      log->warning("Signed out on this device; the cloud could not end the session: " +
                   result.error->message);
    }
    if (done) done();
  });
}

void signOutAndReload(engine::Runtime& runtime) {
  engine::Runtime* rt = &runtime;
  signOutPlayer(runtime, [rt] { rt->reloadScene(); });
}

}  // namespace account
