#pragma once

#include <filesystem>

#include "platform/mail/mailer.h"

namespace platform {

// The local cloud's post: each mail becomes a file in a folder (mode 0600), named by the time it
// was written, for the player of this machine to read. No mail leaves the machine.
class FolderMailer final : public Mailer {
 public:
  explicit FolderMailer(std::filesystem::path folder);
  std::optional<std::string> send(const Mail& mail) override;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace platform
