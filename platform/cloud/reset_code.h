#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/auth.h"
#include "platform/cloud/value.h"

namespace platform {

// A one-time code for setting a new password: six digits, mailed to the account's address (or
// read out by the support desk), good for kResetCodeLifetime and kResetCodeTries tries. A newer
// code replaces an older one. The store keeps only a salted hash of it.
inline constexpr std::chrono::minutes kResetCodeLifetime{15};
inline constexpr int kResetCodeTries = 5;

// Six random digits from libsodium (which must be initialised), leading zeros kept.
std::string newResetCode();
// A fresh random salt and the BLAKE2b hash of salt and code, as "SALT:HASH" in hex.
std::string resetCodeHash(std::string_view code);
// Whether `code` is the one `storedHash` was made from (compared in constant time).
bool resetCodeMatches(std::string_view storedHash, std::string_view code);
// Six ASCII digits, the only form a code takes.
bool isResetCodeForm(std::string_view code);

// A stored code as one try found it: each try takes one of the code's tries before it is judged,
// so two tries at once can never both use the last one.
struct ResetCodeTry {
  std::string codeHash;
  Timestamp expiresAt;
  int triesLeft = 0;  // after this try; below 0 when the tries were used up before it
};

struct ResetTryLookup {
  std::optional<ResetCodeTry> taken;  // empty when no code is stored for the address
  std::optional<std::string> error;   // the store failed
};

// Why the presented code does not allow a new password, or nothing when it does: no code, a
// wrong one, one past its time, or one whose tries are used up (the last wrong try says so too).
std::optional<AuthError> refuseResetCode(const std::optional<ResetCodeTry>& taken, std::string_view code,
                                         Timestamp now);

}  // namespace platform
