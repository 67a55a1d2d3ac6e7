#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The device's record of its sign-in: a small file (0600) in the device's data folder holding the
// session's secret token, never a password. The cloud keeps only the token's hash.
class SessionFile {
 public:
  explicit SessionFile(std::filesystem::path deviceFolder);

  // The saved token, if there is one.
  std::optional<std::string> load() const;
  // Replaces the file in one step (write aside, flush to disk, rename); the error says why not.
  std::optional<std::string> save(std::string_view token) const;
  void clear() const;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace platform
