/*
 * Makes session secrets and their hashes, both as lowercase hexadecimal text built by the same
 * helper.
 */
#include "server/session_token.h"

#include <sodium.h>

#include <array>

namespace server {

namespace {

template <std::size_t N>
std::string hex(const std::array<unsigned char, N>& bytes) {
  // sodium_bin2hex also writes a terminating zero, hence the extra character, removed again below:
  // 32 bytes need a 65-character buffer and give 64 digits.
  std::string text(N * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes.data(), bytes.size());
  text.pop_back();
  return text;
}

}  // namespace

std::string newSessionToken() {
  std::array<unsigned char, 32> secret{};
  randombytes_buf(secret.data(), secret.size());
  auto token = hex(secret);
  // Wipes the raw bytes from the stack; the returned text is then the copy that remains.
  sodium_memzero(secret.data(), secret.size());
  return token;
}

std::string sessionTokenHash(std::string_view token) {
  std::array<unsigned char, crypto_generichash_BYTES> digest{};
  // No key is passed, so the same token gives the same hash each time, which lookup by hash
  // depends on.
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  return hex(digest);
}

}  // namespace server
