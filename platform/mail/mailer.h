#pragma once

#include <optional>
#include <string>

namespace platform {

// One plain-text message to one address.
struct Mail {
  std::string to;
  std::string subject;
  std::string body;
};

// Hands mail on for delivery. `send` blocks until the mail is handed on (or refused) and says why
// not; it never logs or returns a credential.
class Mailer {
 public:
  virtual ~Mailer() = default;
  virtual std::optional<std::string> send(const Mail& mail) = 0;
};

// The mail with a one-time code for a new password, in the players' language.
Mail passwordResetMail(std::string to, const std::string& code);

// "a***@example.org": enough of an address for a log line, not the address.
std::string maskedAddress(const std::string& email);

}  // namespace platform
