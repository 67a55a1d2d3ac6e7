#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/services/policy_ad_presenter.h"

namespace engine {
class Runtime;
}

namespace hub {

// Values that identify the app to outside services or that it compares against.
// Compiled-in defaults, then the config file, the environment and the command line (see app/).
// Each player types a password of their own: no password is a setting.
struct Config {
  std::string appVersion = "1.0";
  std::string testAccountEmail = "test@arcadehub.local";
  std::string signUpEventToken = "su7k2p";
  std::string signInEventToken = "si4m9q";
  std::string pushAppId = "5d1c3f4e-8a2b-4c6d-9e0f-1a2b3c4d5e6f";
  std::string storePageUrl = "https://store.arcadehub.example/app";
  std::string socialPageUrl = "https://social.arcadehub.example/studio";
  std::filesystem::path dataDir;
  std::filesystem::path cloudDir;  // empty: the data folder
  double cloudLatencySeconds = 0.05;
  // The competition server; empty: the local cloud in cloudDir.
  std::string cloudUrl;
  double cloudTimeoutSeconds = 5;
  std::filesystem::path cloudCaFile;  // empty: the system's certificate authorities
  // The game's random seed; the same seed plays the same rounds. None: a fresh one each launch.
  std::optional<std::uint32_t> seed;
  // How advertisements end when no window shows them.
  platform::AdPolicy adPolicy = platform::AdPolicy::WatchToEnd;
  // At most one interstitial advertisement in this many seconds of real time.
  double interstitialCapSeconds = 60;
  bool pushPermissionGranted = true;
  // The developer's keyboard shortcuts (unlocks without a video, wiping unlocks, listing a
  // ranking): off for players.
  bool developerKeys = false;
};

// The configuration the app was started with; compiled-in defaults when none was provided.
const Config& config(engine::Runtime& runtime);

}  // namespace hub
