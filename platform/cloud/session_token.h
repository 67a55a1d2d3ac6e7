#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/value.h"

namespace platform {

// A sign-in session is a random secret the device keeps and presents with each request. The store
// keeps only its hash, so whoever reads the store's file learns no session; a session ends
// kSessionLifetime after it was last used.
inline constexpr std::chrono::hours kSessionLifetime{24 * 30};

// 32 random bytes from libsodium as 64 lower-case hex digits. libsodium must be initialised
// (initialisePasswordHashing).
std::string newSessionToken();
// The BLAKE2b-256 hash of a token, as 64 hex digits: what the store keeps and looks up.
std::string sessionTokenHash(std::string_view token);

struct StoredSession {
  std::string accountId;
  Timestamp expiresAt;
};

// Why a presented session signs no one in, or nothing when it does: one the store does not know
// (forged, or copied from the store's file, which holds hashes only), or one past its expiry.
std::optional<std::string> refuseSession(const std::optional<StoredSession>& found, Timestamp now);

// The expiry of a session used at `now`.
Timestamp sessionExpiryAfterUse(Timestamp now);

}  // namespace platform
