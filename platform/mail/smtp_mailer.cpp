#include "platform/mail/smtp_mailer.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <sodium.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "platform/cloud/credential_checks.h"

namespace platform {

namespace {

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The message as the relay receives it: headers, a blank line, the body with CRLF line ends.
std::string messageText(const std::string& from, const Mail& mail) {
  std::string body;
  for (const char c : mail.body) {
    if (c == '\n')
      body += "\r\n";
    else
      body += c;
  }
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char date[64];
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &utc);
  // The subject is UTF-8: sent as an encoded word so every relay passes it as it is.
  const auto& raw = mail.subject;
  std::string encoded(sodium_base64_ENCODED_LEN(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                    raw.size(), sodium_base64_VARIANT_ORIGINAL);
  encoded.resize(encoded.find('\0'));
  const std::string subject = "=?UTF-8?B?" + encoded + "?=";
  return fmt::format(
      "Date: {}\r\nFrom: <{}>\r\nTo: <{}>\r\nSubject: {}\r\nMIME-Version: 1.0\r\n"
      "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n{}\r\n",
      date, from, mail.to, subject, body);
}

struct Upload {
  std::string_view rest;
};

std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  const std::size_t n = std::min(size * count, upload->rest.size());
  upload->rest.copy(buffer, n);
  upload->rest.remove_prefix(n);
  return n;
}

}  // namespace

std::optional<std::string> checkSmtpOptions(const SmtpOptions& options) {
  const bool plain = options.url.starts_with("smtp://");
  const bool tls = options.url.starts_with("smtps://");
  if (!plain && !tls) return "the mail relay's address must start with smtp:// or smtps://";
  const auto rest = std::string_view(options.url).substr(plain ? 7 : 8);
  const auto authority = rest.substr(0, rest.find('/'));
  if (authority.empty()) return "the mail relay's address names no host";
  if (authority.find('@') != std::string_view::npos)
    return "the mail relay's address must not hold a user or password (give them separately)";
  if (!isEmailAddress(options.from)) return "the sender is not an e-mail address";
  if (options.user.empty() != options.password.empty())
    return "a relay user needs a password, and the reverse";
  return std::nullopt;
}

SmtpMailer::SmtpMailer(SmtpOptions options) : options_(std::move(options)) {}

std::optional<std::string> SmtpMailer::send(const Mail& mail) {
  if (auto problem = checkSmtpOptions(options_)) return *problem;
  if (!isEmailAddress(mail.to)) return "the recipient is not an e-mail address";
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return "the mail library could not start";
  const std::string text = messageText(options_.from, mail);
  Upload upload{text};
  const std::string from = "<" + options_.from + ">";
  const std::string to = "<" + mail.to + ">";
  std::unique_ptr<curl_slist, ListDeleter> recipients(curl_slist_append(nullptr, to.c_str()));
  char errors[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, options_.url.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
  curl_easy_setopt(c, CURLOPT_READDATA, &upload);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeout.count()));
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // A password never crosses the network in the clear: with one, STARTTLS is required.
  curl_easy_setopt(c, CURLOPT_USE_SSL, options_.user.empty() ? CURLUSESSL_TRY : CURLUSESSL_ALL);
  if (!options_.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, options_.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, options_.password.c_str());
  }
  const CURLcode result = curl_easy_perform(c);
  if (result == CURLE_OK) return std::nullopt;
  return fmt::format("the mail relay did not take the mail: {}",
                     errors[0] ? errors : curl_easy_strerror(result));
}

}  // namespace platform
