/*
 * Makes one-time reset codes, turns them into salted hashes for storage, and judges a presented
 * code against a stored one. refuseResetCode works on a try that has already been taken from the
 * code's count, and goes through resetCodeMatches, which repeats the hash with the stored salt.
 */
#include "platform/cloud/reset_code.h"

#include <sodium.h>

#include <array>

#include "platform/cloud/hex.h"

namespace platform {

namespace {

constexpr std::size_t kCodeDigits = 6;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

std::array<unsigned char, kHashBytes> hashWithSalt(const std::array<unsigned char, kSaltBytes>& salt,
                                                   std::string_view code) {
  std::array<unsigned char, kHashBytes> hash{};
  // The salt goes in as BLAKE2b's key, so the same code gives another hash under another salt.
  crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(code.data()),
                     code.size(), salt.data(), salt.size());
  return hash;
}

AuthError refusal(AuthErrorCode code, const char* message) {
  return {code, message};
}

}  // namespace

std::string newResetCode() {
  std::string code(kCodeDigits, '0');
  // The bound is exclusive and the draw is uniform, so each digit from 0 to 9 is equally likely.
  for (auto& digit : code) digit = static_cast<char>('0' + randombytes_uniform(10));
  return code;
}

bool isResetCodeForm(std::string_view code) {
  return code.size() == kCodeDigits && code.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string resetCodeHash(std::string_view code) {
  std::array<unsigned char, kSaltBytes> salt{};
  randombytes_buf(salt.data(), salt.size());
  return hex(salt) + ":" + hex(hashWithSalt(salt, code));
}

bool resetCodeMatches(std::string_view storedHash, std::string_view code) {
  const auto colon = storedHash.find(':');
  // The form is exact: 32 hex digits of salt, a colon and 64 of hash, 97 characters in all. A
  // missing colon gives npos and fails here too.
  if (colon != kSaltBytes * 2 || storedHash.size() != colon + 1 + kHashBytes * 2) return false;
  std::array<unsigned char, kSaltBytes> salt{};
  std::array<unsigned char, kHashBytes> expected{};
  std::size_t length = 0;
  // With no characters to ignore and no end pointer, sodium_hex2bin fails on anything that is not
  // hex.
  if (sodium_hex2bin(salt.data(), salt.size(), storedHash.data(), colon, nullptr, &length, nullptr) != 0 ||
      length != salt.size())
    return false;
  if (sodium_hex2bin(expected.data(), expected.size(), storedHash.data() + colon + 1, kHashBytes * 2, nullptr,
                     &length, nullptr) != 0 ||
      length != expected.size())
    return false;
  const auto actual = hashWithSalt(salt, code);
  return sodium_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

std::optional<AuthError> refuseResetCode(const std::optional<ResetCodeTry>& taken, std::string_view code,
                                         Timestamp now) {
  if (!taken) return refusal(AuthErrorCode::InvalidResetCode, "the code is wrong");
  // With five tries, the fifth arrives with 0 left and is still judged; a sixth arrives with -1
  // and is refused even if the code is right.
  if (taken->triesLeft < 0)
    return refusal(AuthErrorCode::ResetTriesUsedUp, "the code's tries are used up; ask for a new code");
  // A code is already expired at the exact moment of `expiresAt`.
  if (taken->expiresAt <= now) return refusal(AuthErrorCode::ExpiredResetCode, "the code has expired");
  // A malformed code is refused without hashing, but gets the same answer as a wrong one.
  if (!isResetCodeForm(code) || !resetCodeMatches(taken->codeHash, code)) {
    if (taken->triesLeft == 0)
      return refusal(AuthErrorCode::ResetTriesUsedUp, "the code is wrong and its tries are used up");
    return refusal(AuthErrorCode::InvalidResetCode, "the code is wrong");
  }
  return std::nullopt;
}

}  // namespace platform
