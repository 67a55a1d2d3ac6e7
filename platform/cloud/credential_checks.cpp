/*
 * Decides whether an e-mail address, password or display name may be used, from the text alone and
 * without looking at stored accounts. The sign-in check is the first half of the new-account
 * check, so both report shared problems in the same order. Addresses are compared through a
 * lower-cased key, and display names must pass the document id rules because they also name
 * documents.
 */
#include "platform/cloud/credential_checks.h"

#include <fmt/format.h>

#include "base/utf8_text.h"
#include "platform/cloud/document_checks.h"
#include "platform/cloud/nickname_key.h"

namespace platform {

namespace {

constexpr std::size_t kMinPasswordCharacters = 6;
constexpr std::size_t kMinDisplayNameUnits = 4;
constexpr std::size_t kMaxDisplayNameUnits = 16;

// Each pass takes the label before the next dot. "x.org" has two labels and passes; "org" has one,
// and "x..org", ".org" and "x." each contain an empty one.
bool isDomain(std::string_view domain) {
  std::size_t labels = 0;
  while (true) {
    const auto dot = domain.find('.');
    const auto label = domain.substr(0, dot);
    if (label.empty()) return false;
    ++labels;
    if (dot == std::string_view::npos) break;
    domain.remove_prefix(dot + 1);
  }
  return labels >= 2;
}

}  // namespace

bool isEmailAddress(std::string_view email) {
  if (email.size() > 254) return false;
  for (char c : email) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the test below; the cast
    // lets non-ASCII letters through.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  const auto at = email.find('@');
  if (at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos) return false;
  const auto local = email.substr(0, at);
  if (local.empty() || local.size() > 64) return false;
  return isDomain(email.substr(at + 1));
}

std::optional<AuthError> checkSignInCredentials(std::string_view email, std::string_view password) {
  if (email.empty()) return AuthError{AuthErrorCode::MissingEmail, "an e-mail address is needed"};
  if (password.empty()) return AuthError{AuthErrorCode::MissingPassword, "a password is needed"};
  if (!isEmailAddress(email))
    return AuthError{AuthErrorCode::InvalidEmail, "the e-mail address is not valid"};
  return std::nullopt;
}

std::optional<AuthError> checkNewAccountCredentials(std::string_view email, std::string_view password) {
  if (auto error = checkSignInCredentials(email, password)) return error;
  // Counts code points, not bytes, so six two-byte letters are enough.
  if (base::codePointCount(password) < kMinPasswordCharacters) {
    return AuthError{AuthErrorCode::WeakPassword, "the password must have at least 6 characters"};
  }
  return std::nullopt;
}

std::string emailKey(std::string_view email) {
  std::string key(email);
  for (auto& c : key) {
    // Letters outside ASCII keep their case, so "É" and "é" give different keys.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

bool isSameEmail(std::string_view a, std::string_view b) {
  return emailKey(a) == emailKey(b);
}

std::optional<std::string> checkDisplayName(std::string_view name) {
  if (auto problem = checkDocumentId(name))
    return fmt::format("the display name is not usable: {}", *problem);
  // A character outside the basic plane takes two units, so two emoji of that kind reach the
  // minimum of 4.
  const std::size_t length = base::utf16Length(name);
  if (length < kMinDisplayNameUnits || length > kMaxDisplayNameUnits) {
    return fmt::format("the display name must be {} to {} characters long", kMinDisplayNameUnits,
                       kMaxDisplayNameUnits);
  }
  if (auto problem = checkNicknameCharacters(name))
    return fmt::format("the display name is not usable: {}", *problem);
  return std::nullopt;
}

}  // namespace platform
