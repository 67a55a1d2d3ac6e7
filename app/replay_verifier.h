#pragma once

#include <string>
#include <string_view>

#include "hub/config.h"
#include "platform/cloud/run_verifier.h"

namespace app {

// Plays the runs a cloud is sent with this build's game code (app::replayStored), each in a hub of
// its own in a throwaway folder, and says whether each reached the end it claims.
class ReplayVerifier final : public platform::RunVerifier {
 public:
  explicit ReplayVerifier(hub::Config config) : config_(std::move(config)) {}

  std::string appVersion() const override { return config_.appVersion; }
  platform::RunCheck verify(std::string_view replay) const override;

 private:
  hub::Config config_;
};

}  // namespace app
