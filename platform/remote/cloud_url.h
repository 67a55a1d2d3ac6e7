#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The address of a competition server: "https://host[:port][/base]" or, on loopback only,
// "http://127.0.0.1[:port][/base]" (a plain connection would show every session secret to the
// network in between).
struct CloudUrl {
  bool tls = true;
  std::string host;
  std::string port;      // "443" / "80" when the address gives none
  std::string basePath;  // "" or "/something", without a trailing "/"

  // Whether the host names this machine: "localhost", "::1" or an address in 127.0.0.0/8.
  bool loopback() const;
};

// The parsed address, or nothing with the reason in `why`.
std::optional<CloudUrl> parseCloudUrl(std::string_view text, std::string& why);

}  // namespace platform
