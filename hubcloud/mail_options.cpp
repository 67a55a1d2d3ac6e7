/*
 * Binds the mail options of a command to a MailSettings, then, once the line is parsed, checks
 * them together and builds the outbox that sends through the relay. The settings must outlive the
 * parsing, because the options write straight into them.
 */
#include "hubcloud/mail_options.h"

#include <fstream>
#include <sstream>

namespace hubcloud {

void addMailOptions(CLI::App& serve, MailSettings& settings) {
  const auto* group = "Mail of the reset codes";
  serve.add_option("--smtp-url", settings.smtp.url, "the relay: smtp://HOST:PORT or smtps://HOST:PORT")
      ->type_name("URL")
      ->group(group);
  serve.add_option("--mail-from", settings.smtp.from, "the sender of that mail (needed with a relay)")
      ->type_name("ADDRESS")
      ->group(group);
  serve.add_option("--smtp-user", settings.smtp.user, "when the relay wants a sign-in")
      ->type_name("USER")
      ->group(group);
  serve
      .add_option("--smtp-password-file", settings.passwordFile,
                  "the file that holds its password (kept out of the process list)")
      ->type_name("FILE")
      ->group(group);
}

bool openOutbox(MailSettings& settings, std::unique_ptr<server::MailOutbox>& outbox, std::ostream& err) {
  auto& smtp = settings.smtp;
  if (smtp.url.empty()) {
    // Without a relay the other options would have no effect, so giving one is refused. With none
    // given, `outbox` is left as it was and the result is true.
    if (!smtp.from.empty() || !smtp.user.empty() || !settings.passwordFile.empty()) {
      err << "hubcloud: the mail options need --smtp-url\n";
      return false;
    }
    return true;
  }
  if (!settings.passwordFile.empty()) {
    std::ifstream file(settings.passwordFile);
    // Only the first line is the password, without its line break. It is read before the check
    // below, so that the check sees the full settings.
    if (!std::getline(file, smtp.password) || smtp.password.empty()) {
      err << "hubcloud: cannot read a password from " << settings.passwordFile.string() << '\n';
      return false;
    }
  }
  if (auto problem = platform::checkSmtpOptions(smtp)) {
    err << "hubcloud: " << *problem << '\n';
    return false;
  }
  // The callback keeps a reference to `err`, so the stream must outlive the outbox.
  outbox = std::make_unique<server::MailOutbox>(std::make_unique<platform::SmtpMailer>(smtp),
                                                [&err](const std::string& problem) {
                                                  std::ostringstream line;
                                                  line << "hubcloud: " << problem << '\n';
                                                  err << line.str() << std::flush;
                                                });
  return true;
}

}  // namespace hubcloud
