#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "platform/mail/smtp_mailer.h"
#include "server/mail_outbox.h"

namespace hubcloud {

// The mail options of `hubcloud serve`:
//   --smtp-url smtp://HOST:PORT | smtps://HOST:PORT  the relay that takes the reset codes' mail
//   --mail-from ADDRESS                              the sender of that mail (needed with a relay)
//   --smtp-user USER --smtp-password-file FILE       when the relay wants a sign-in; the file
//                                                    holds the password (kept out of the process list)
struct MailSettings {
  platform::SmtpOptions smtp;
  std::filesystem::path passwordFile;
};

// Adds the mail options to `serve`, which fill in `settings`.
void addMailOptions(CLI::App& serve, MailSettings& settings);

// The outbox for the settings in `outbox`, or none when no relay is given; false (with the
// problem on `err`) when the settings cannot send mail. Mail that fails later is reported on `err`,
// one line each, without the password or the whole address.
bool openOutbox(MailSettings& settings, std::unique_ptr<server::MailOutbox>& outbox, std::ostream& err);

}  // namespace hubcloud
