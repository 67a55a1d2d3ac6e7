#pragma once

#include <functional>
#include <string>

namespace platform {

struct PushNotification {
  std::string title;
  std::string body;
};

// Options passed between beginning and ending the push set-up.
struct PushInitSettings {
  bool autoPrompt = true;      // the service asks for permission by itself at start
  bool inAppLaunchUrl = true;  // a notification's link opens inside the app
};

// How a notification that arrives while the app is in the foreground is shown; the numbers are
// the service's own.
enum class PushDisplay : int { None = 0, InAppAlert = 1, Notification = 2 };

// Push-notification registration, in the order the app sets it up: begin with the application id,
// the opened handler and the settings, end, the foreground display, the permission prompt; later
// the player's e-mail at each sign-in. Handlers run on the main thread.
class Push {
 public:
  virtual ~Push() = default;

  virtual void beginInit(std::string appId) = 0;
  virtual void setNotificationOpenedHandler(std::function<void(const PushNotification&)> handler) = 0;
  virtual void setInitSettings(PushInitSettings settings) = 0;
  virtual void endInit() = 0;
  virtual void setForegroundDisplay(PushDisplay display) = 0;
  virtual void promptForPermission(std::function<void(bool granted)> answer) = 0;
  virtual void setEmail(std::string email) = 0;
};

}  // namespace platform
