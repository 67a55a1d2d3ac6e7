#include "platform/cloud/credential_checks.h"

namespace platform {

namespace {

constexpr std::size_t kMinPasswordCharacters = 6;

std::size_t characterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;  // continuation bytes are not characters
  }
  return count;
}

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
  if (characterCount(password) < kMinPasswordCharacters) {
    return AuthError{AuthErrorCode::WeakPassword, "the password must have at least 6 characters"};
  }
  return std::nullopt;
}

}  // namespace platform
