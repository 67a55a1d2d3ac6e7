#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/device/device.h"

namespace platform {

// A device for tests: fixed version and id; records what the app asked of it.
class ScriptedDevice final : public Device {
 public:
  explicit ScriptedDevice(std::string appVersion = "1.0", std::string uniqueId = "scripted-device-id")
      : appVersion_(std::move(appVersion)), uniqueId_(std::move(uniqueId)) {}

  const std::string& appVersion() const override { return appVersion_; }
  const std::string& uniqueId() const override { return uniqueId_; }
  void vibrate() override { feedback_.push_back(Feedback::Vibration); }
  void hapticSuccess() override { feedback_.push_back(Feedback::HapticSuccess); }
  void hapticFailure() override { feedback_.push_back(Feedback::HapticFailure); }
  void openUrl(std::string_view url) override { openedUrls_.emplace_back(url); }

  // Every vibration and haptic pattern, in order.
  const std::vector<Feedback>& feedback() const { return feedback_; }
  // Every address the app asked to open, as given.
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }

 private:
  std::string appVersion_;
  std::string uniqueId_;
  std::vector<Feedback> feedback_;
  std::vector<std::string> openedUrls_;
};

}  // namespace platform
