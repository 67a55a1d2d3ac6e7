#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Physical feedback the device gives the player.
enum class Feedback { Vibration, HapticSuccess, HapticFailure };

// What the app asks of the device it runs on.
class Device {
 public:
  virtual ~Device() = default;

  // The app's version string, as the stores and the version check know it.
  virtual const std::string& appVersion() const = 0;
  // An id that stays the same for this device across runs and settings resets.
  virtual const std::string& uniqueId() const = 0;
  virtual void vibrate() = 0;
  virtual void hapticSuccess() = 0;
  virtual void hapticFailure() = 0;
  // Opens an http(s) address in the system's browser; anything else is refused.
  virtual void openUrl(std::string_view url) = 0;
};

// Where a front end hooks into the device: it watches the vibrations and haptics (a desktop
// shows them as a shake of the picture) and opens web addresses its own way.
class FeedbackSource {
 public:
  virtual ~FeedbackSource() = default;
  // Called on every vibration and haptic pattern; an empty observer stops the calls.
  virtual void setFeedbackObserver(std::function<void(Feedback)> observer) = 0;
  // Opens a web address the front end's way; returns "" when it did, else why not. An empty
  // opener gives the device's own way back.
  using UrlOpener = std::function<std::string(std::string_view url)>;
  virtual void setUrlOpener(UrlOpener opener) = 0;
};

}  // namespace platform
