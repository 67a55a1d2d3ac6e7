#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// How much work an Argon2id password hash costs. Accounts use `interactive()`; tests may pick
// `cheapest()` so that creating accounts takes microseconds instead of a tenth of a second.
struct PasswordHashCost {
  unsigned long long opsLimit;
  std::size_t memLimit;

  static PasswordHashCost interactive();
  static PasswordHashCost cheapest();
};

// libsodium must be initialised once before the functions below; false when it cannot be.
bool initialisePasswordHashing();

// The encoded hash (algorithm, cost, salt and hash in one string), or nothing when the machine
// cannot spare the memory.
std::optional<std::string> hashPassword(std::string_view password, PasswordHashCost cost);
bool verifyPassword(std::string_view encodedHash, std::string_view password);

}  // namespace platform
