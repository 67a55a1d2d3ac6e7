#include "platform/mail/folder_mailer.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sodium.h>
#include <unistd.h>

#include <chrono>

namespace platform {

FolderMailer::FolderMailer(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<std::string> FolderMailer::send(const Mail& mail) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) return fmt::format("cannot make the mail folder {}: {}", folder_.string(), ec.message());
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const auto file = folder_ / fmt::format("{}-{:08x}.eml", now, randombytes_random());
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fmt::format("cannot write mail into {}", folder_.string());
  const std::string text = fmt::format("To: {}\nSubject: {}\n\n{}", mail.to, mail.subject, mail.body);
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const bool closed = ::close(fd) == 0;
  if (written && closed) return std::nullopt;
  std::filesystem::remove(file, ec);
  return fmt::format("cannot write mail into {}", folder_.string());
}

}  // namespace platform
