#pragma once

#include <cstddef>
#include <optional>
#include <string>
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

// E-mail addresses are one mailbox without regard to ASCII letter case: "Ada@X.org" and
// "ada@x.org" are one account, and a document naming either belongs to it.
std::string emailKey(std::string_view email);
bool isSameEmail(std::string_view a, std::string_view b);

// A display name is the player's nickname and the id of the player's documents: 4 to 16 UTF-16
// units, a valid document id, and characters a nickname may have (see checkNicknameCharacters).
// Returns why `name` cannot be one.
std::optional<std::string> checkDisplayName(std::string_view name);

}  // namespace platform
