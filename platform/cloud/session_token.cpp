/*
 * Makes and hashes session tokens, and decides how long a session lasts and when it is refused;
 * the current time comes in as an argument.
 */
#include "platform/cloud/session_token.h"

#include <sodium.h>

#include <array>

#include "platform/cloud/hex.h"

namespace platform {

namespace {

constexpr std::size_t kTokenBytes = 32;
constexpr std::size_t kHashBytes = 32;

}  // namespace

std::string newSessionToken() {
  std::array<unsigned char, kTokenBytes> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return hex(bytes);
}

std::string sessionTokenHash(std::string_view token) {
  std::array<unsigned char, kHashBytes> hash{};
  // No key is used, so a token gives the same hash each time, as the lookup by equality needs.
  crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  return hex(hash);
}

std::optional<std::string> refuseSession(const std::optional<StoredSession>& found, Timestamp now) {
  if (!found) return "the session is not known to the store";
  // A session is already refused at the very instant of its expiry.
  if (found->expiresAt <= now) return "the session has expired";
  return std::nullopt;
}

Timestamp sessionExpiryAfterUse(Timestamp now) {
  return now + kSessionLifetime;
}

}  // namespace platform
