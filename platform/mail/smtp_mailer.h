#pragma once

#include <chrono>
#include <string>

#include "platform/mail/mailer.h"

namespace platform {

struct SmtpOptions {
  // smtp://HOST:PORT (STARTTLS when the relay offers it, required when a user is set) or
  // smtps://HOST:PORT (TLS from the start). The relay's certificate is checked against the
  // system's authorities. The address carries no user or password.
  std::string url;
  std::string from;  // the sender's address
  std::string user;  // empty: the relay takes mail without signing in
  std::string password;
  std::chrono::milliseconds timeout{10'000};
};

// Why the options cannot send mail (an address that is not smtp:// or smtps://, one with a user
// or password in it, a sender that is not an address), or nothing.
std::optional<std::string> checkSmtpOptions(const SmtpOptions& options);

// Sends mail through an SMTP relay with libcurl, one connection a message.
class SmtpMailer final : public Mailer {
 public:
  explicit SmtpMailer(SmtpOptions options);
  std::optional<std::string> send(const Mail& mail) override;

 private:
  const SmtpOptions options_;
};

}  // namespace platform
