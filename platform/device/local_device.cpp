#include "platform/device/local_device.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "platform/device/device_id.h"
#include "platform/device/url_opener.h"

namespace platform {

namespace {

// A refused address comes from outside; control characters must not break the log line.
std::string printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    // Without the cast, bytes above 0x7f would be negative where char is signed and turn into '?';
    // with it, UTF-8 text stays readable.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < ' ' || byte == 0x7f) c = '?';
  }
  return shown;
}

}  // namespace

LocalDevice::LocalDevice(LocalDeviceConfig config, base::Log& log)
    : config_(std::move(config)),
      log_(log),
      uniqueId_(loadOrCreateDeviceId(config_.dataFolder / kDeviceIdFileName, log)) {}

void LocalDevice::vibrate() {
  give(Feedback::Vibration, "Vibrate");
}

void LocalDevice::hapticSuccess() {
  give(Feedback::HapticSuccess, "Haptic success");
}

void LocalDevice::hapticFailure() {
  give(Feedback::HapticFailure, "Haptic failure");
}

void LocalDevice::give(Feedback feedback, std::string_view line) {
  log_.info(line);
  if (observer_) observer_(feedback);
}

void LocalDevice::openUrl(std::string_view url) {
  if (!isWebAddress(url)) {
    log_.warning(
        fmt::format("Refused to open \"{}\": only http and https addresses are opened", printable(url)));
    return;
  }
  if (!config_.headless && urlOpener_) {
    if (std::string error = urlOpener_(url); !error.empty()) {
      log_.error(fmt::format("Cannot open {}: {}", url, error));
      return;
    }
  } else if (!config_.headless) {
    // Zero means just that the program started; how it ends is not reported.
    const int error = spawnDetached(openerArguments(config_.opener, url));
    if (error == ENOENT) {
      log_.error(fmt::format("Cannot open {}: the program \"{}\" that opens web addresses is not installed",
                             url, config_.opener));
      return;
    }
    if (error != 0) {
      log_.error(fmt::format("Cannot open {}: starting \"{}\" failed ({})", url, config_.opener,
                             std::strerror(error)));
      return;
    }
  }
  log_.info(fmt::format("Open URL {}", url));
  openedUrls_.emplace_back(url);
}

}  // namespace platform
