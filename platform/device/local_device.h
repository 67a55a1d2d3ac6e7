#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "platform/device/device.h"

namespace platform {

struct LocalDeviceConfig {
  std::string appVersion;            // from the app's configuration
  std::filesystem::path dataFolder;  // where the device id file is kept
  bool headless = false;             // log and record addresses instead of opening them
  std::string opener = "xdg-open";   // program that opens a web address, looked up in PATH
};

// The device on a desktop: vibration and haptics become log lines and a call to the front end
// (which shakes the screen); web addresses go to the system opener.
class LocalDevice final : public Device, public FeedbackSource {
 public:
  LocalDevice(LocalDeviceConfig config, base::Log& log);

  const std::string& appVersion() const override { return config_.appVersion; }
  const std::string& uniqueId() const override { return uniqueId_; }
  void vibrate() override;
  void hapticSuccess() override;
  void hapticFailure() override;
  void openUrl(std::string_view url) override;

  // Without a front end's opener the system opener program is started.
  void setUrlOpener(UrlOpener opener) override { urlOpener_ = std::move(opener); }
  // Called on every vibration and haptic pattern; may be empty.
  void setFeedbackObserver(std::function<void(Feedback)> observer) override {
    observer_ = std::move(observer);
  }
  // Addresses handed to the opener (or, headless, only logged), in order.
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }

 private:
  void give(Feedback feedback, std::string_view line);

  LocalDeviceConfig config_;
  base::Log& log_;
  std::string uniqueId_;
  std::function<void(Feedback)> observer_;
  UrlOpener urlOpener_;
  std::vector<std::string> openedUrls_;
};

}  // namespace platform
