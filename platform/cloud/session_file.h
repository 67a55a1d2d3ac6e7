#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The device's record of which account is signed in: a small file in the device's data folder
// holding the account id only (never a password or a token that would let someone else in).
class SessionFile {
 public:
  explicit SessionFile(std::filesystem::path deviceFolder);

  // The saved account id, if there is one.
  std::optional<std::string> load() const;
  // Replaces the file in one step (write aside, flush to disk, rename); the error says why not.
  std::optional<std::string> save(std::string_view accountId) const;
  void clear() const;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace platform
