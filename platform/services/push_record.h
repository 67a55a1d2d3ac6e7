#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/push.h"

namespace platform {

enum class PushStep {
  BeginInit,
  SetNotificationOpenedHandler,
  SetInitSettings,
  EndInit,
  SetForegroundDisplay,
  PromptForPermission,
  SetEmail,
};

// What the app told the push service so far: every step in order and the values it passed.
struct PushRecord {
  std::vector<PushStep> steps;
  std::string appId;
  std::optional<PushInitSettings> settings;
  std::optional<PushDisplay> display;
  std::string email;  // the last one set
};

// A push service without a push network, which records every step; how the permission prompt
// is answered is up to the implementation.
class RecordingPush : public Push {
 public:
  void beginInit(std::string appId) final {
    record_.steps.push_back(PushStep::BeginInit);
    record_.appId = std::move(appId);
  }
  void setNotificationOpenedHandler(std::function<void(const PushNotification&)> handler) final {
    record_.steps.push_back(PushStep::SetNotificationOpenedHandler);
    openedHandler_ = std::move(handler);
  }
  void setInitSettings(PushInitSettings settings) final {
    record_.steps.push_back(PushStep::SetInitSettings);
    record_.settings = settings;
  }
  void endInit() final { record_.steps.push_back(PushStep::EndInit); }
  void setForegroundDisplay(PushDisplay display) final {
    record_.steps.push_back(PushStep::SetForegroundDisplay);
    record_.display = display;
  }
  void promptForPermission(std::function<void(bool granted)> answer) final {
    record_.steps.push_back(PushStep::PromptForPermission);
    onPermissionPrompt(std::move(answer));
  }
  void setEmail(std::string email) final {
    record_.steps.push_back(PushStep::SetEmail);
    record_.email = std::move(email);
  }

  const PushRecord& record() const { return record_; }

 protected:
  virtual void onPermissionPrompt(std::function<void(bool granted)> answer) = 0;
  const std::function<void(const PushNotification&)>& openedHandler() const { return openedHandler_; }

 private:
  PushRecord record_;
  std::function<void(const PushNotification&)> openedHandler_;
};

}  // namespace platform
