/*
 * Hashes and checks passwords with libsodium's password-string functions. The cost is chosen when
 * hashing and travels inside the encoded string, so verifying takes no cost and hashes made at
 * different costs can be checked side by side.
 */
#include "platform/cloud/password_hash.h"

#include <sodium.h>

namespace platform {

PasswordHashCost PasswordHashCost::interactive() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHashCost PasswordHashCost::cheapest() {
  return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

bool initialisePasswordHashing() {
  // sodium_init returns 1 when the library is already initialised, so calling this again still
  // counts as success.
  return sodium_init() >= 0;
}

std::optional<std::string> hashPassword(std::string_view password, PasswordHashCost cost) {
  char encoded[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(encoded, password.data(), password.size(), cost.opsLimit, cost.memLimit) != 0) {
    return std::nullopt;
  }
  return std::string(encoded);
}

bool verifyPassword(std::string_view encodedHash, std::string_view password) {
  // The encoded form must be NUL-terminated and fit libsodium's buffer.
  if (encodedHash.size() >= crypto_pwhash_STRBYTES) return false;
  const std::string terminated(encodedHash);
  return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

}  // namespace platform
