#include "hubcloud/mail_options.h"

#include <fstream>
#include <sstream>

namespace hubcloud {

bool isMailOption(const std::string& option) {
  return option == "--smtp-url" || option == "--mail-from" || option == "--smtp-user" ||
         option == "--smtp-password-file";
}

void applyMailOption(const std::string& option, const std::string& value, MailSettings& settings) {
  if (option == "--smtp-url") settings.smtp.url = value;
  if (option == "--mail-from") settings.smtp.from = value;
  if (option == "--smtp-user") settings.smtp.user = value;
  if (option == "--smtp-password-file") settings.passwordFile = value;
}

bool openOutbox(MailSettings& settings, std::unique_ptr<server::MailOutbox>& outbox, std::ostream& err) {
  auto& smtp = settings.smtp;
  if (smtp.url.empty()) {
    if (!smtp.from.empty() || !smtp.user.empty() || !settings.passwordFile.empty()) {
      err << "hubcloud: the mail options need --smtp-url\n";
      return false;
    }
    return true;
  }
  if (!settings.passwordFile.empty()) {
    std::ifstream file(settings.passwordFile);
    if (!std::getline(file, smtp.password) || smtp.password.empty()) {
      err << "hubcloud: cannot read a password from " << settings.passwordFile.string() << '\n';
      return false;
    }
  }
  if (auto problem = platform::checkSmtpOptions(smtp)) {
    err << "hubcloud: " << *problem << '\n';
    return false;
  }
  outbox = std::make_unique<server::MailOutbox>(std::make_unique<platform::SmtpMailer>(smtp),
                                                [&err](const std::string& problem) {
                                                  std::ostringstream line;
                                                  line << "hubcloud: " << problem << '\n';
                                                  err << line.str() << std::flush;
                                                });
  return true;
}

}  // namespace hubcloud
