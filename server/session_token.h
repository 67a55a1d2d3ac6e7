#pragma once

#include <string>
#include <string_view>

namespace server {

// A new session secret: 32 random bytes from libsodium, as 64 hexadecimal digits. It is handed to
// the client once and never stored; libsodium must have been initialised.
std::string newSessionToken();

// What the store keeps of a session secret: its BLAKE2b-256 hash, in hexadecimal.
std::string sessionTokenHash(std::string_view token);

}  // namespace server
