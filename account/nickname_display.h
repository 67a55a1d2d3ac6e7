#pragma once

#include <string>

namespace account {

// Implemented by a menu component that shows the player's nickname (the Skyhoop menu, the
// Splashrun run manager), so the nickname found in the cloud at sign-in reaches the open
// screens at once.
class NicknameDisplay {
 public:
  virtual ~NicknameDisplay() = default;
  virtual void showNickname(const std::string& nickname) = 0;
};

}  // namespace account
