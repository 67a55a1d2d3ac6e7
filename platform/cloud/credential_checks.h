#pragma once

#include <optional>
#include <string_view>

#include "platform/cloud/auth.h"

namespace platform {

// A plausible mailbox address: one "@" with a local part of at most 64 bytes before it, a domain
// of dot-separated non-empty labels (at least two) after it, no spaces or control characters,
// at most 254 bytes in all.
bool isEmailAddress(std::string_view email);

// The error a request with these credentials fails with before any account is looked up, checked
// in this order: missing e-mail, missing password, invalid e-mail, then (for a new account only)
// a password of fewer than 6 characters.
std::optional<AuthError> checkNewAccountCredentials(std::string_view email, std::string_view password);
std::optional<AuthError> checkSignInCredentials(std::string_view email, std::string_view password);

}  // namespace platform
