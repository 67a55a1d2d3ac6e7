#include "platform/mail/mailer.h"

#include <fmt/format.h>

#include "platform/cloud/reset_code.h"

namespace platform {

Mail passwordResetMail(std::string to, const std::string& code) {
  return {
      std::move(to), "Şifre sıfırlama kodun",
      fmt::format("Merhaba,\n\nYeni şifreni belirlemek için kodun: {}\n\nKod {} dakika geçerlidir ve {} kez "
                  "denenebilir. Bu isteği sen yapmadıysan bu e-postayı yok sayabilirsin; şifren "
                  "değişmez.\n",
                  code, kResetCodeLifetime.count(), kResetCodeTries)};
}

std::string maskedAddress(const std::string& email) {
  const auto at = email.find('@');
  if (at == std::string::npos || at == 0) return "***";
  return email.substr(0, 1) + "***" + email.substr(at);
}

}  // namespace platform
