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
// Whether a hash (one that verified) was made at another cost than `cost`: after a right password,
// such a hash is replaced by one of the current cost, so that raising the cost reaches every
// account that signs in. A hash that cannot be read needs replacing too.
bool needsRehash(std::string_view encodedHash, PasswordHashCost cost);

}  // namespace platform
