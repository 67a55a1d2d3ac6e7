/*
 * Hashes and checks passwords through libsodium's self-describing hash strings. Each string
 * carries its own salt and cost, so verifyPassword needs no cost, while needsRehash compares the
 * stored cost with the wanted one.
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
  // sodium_init gives 1 when the library is already initialised, so repeated calls succeed too.
  return sodium_init() >= 0;
}

std::optional<std::string> hashPassword(std::string_view password, PasswordHashCost cost) {
  char encoded[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(encoded, password.data(), password.size(), cost.opsLimit, cost.memLimit) != 0) {
    return std::nullopt;
  }
  return std::string(encoded);
}

namespace {

// libsodium reads the encoded form as a NUL-terminated text that fits its buffer.
bool fitsSodium(std::string_view encodedHash) {
  return encodedHash.size() < crypto_pwhash_STRBYTES;
}

}  // namespace

bool verifyPassword(std::string_view encodedHash, std::string_view password) {
  if (!fitsSodium(encodedHash)) return false;
  // A string_view need not end in a NUL, so the hash is copied into a string that does.
  const std::string terminated(encodedHash);
  return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

bool needsRehash(std::string_view encodedHash, PasswordHashCost cost) {
  if (!fitsSodium(encodedHash)) return true;
  const std::string terminated(encodedHash);
  // Nonzero covers both another cost and a string libsodium cannot parse.
  return crypto_pwhash_str_needs_rehash(terminated.c_str(), cost.opsLimit, cost.memLimit) != 0;
}

}  // namespace platform
