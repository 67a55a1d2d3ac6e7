#include "platform/remote/cloud_url.h"

#include <boost/asio/ip/address.hpp>

namespace platform {

bool CloudUrl::loopback() const {
  if (host == "localhost") return true;
  boost::system::error_code ec;
  // Parses literal addresses and looks nothing up, so a host name other than "localhost" sets ec
  // and counts as remote.
  const auto address = boost::asio::ip::make_address(host, ec);
  return !ec && address.is_loopback();
}

std::optional<CloudUrl> parseCloudUrl(std::string_view text, std::string& why) {
  CloudUrl url;
  std::string_view rest;
  if (text.starts_with("https://")) {
    rest = text.substr(8);
  } else if (text.starts_with("http://")) {
    url.tls = false;
    rest = text.substr(7);
  } else {
    why = "the cloud address must start with https:// (or http:// on this machine)";
    return std::nullopt;
  }
  // The host part ends at the path, or at a query or fragment written with no path before it.
  const auto authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  const std::string_view afterAuthority =
      authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
  url.basePath = std::string(afterAuthority);
  while (!url.basePath.empty() && url.basePath.back() == '/') url.basePath.pop_back();
  if (authority.find('@') != std::string_view::npos ||
      afterAuthority.find_first_of("?#") != std::string_view::npos) {
    why = "the cloud address may not carry a user, a query or a fragment";
    return std::nullopt;
  }
  std::string_view port;
  if (authority.starts_with("[")) {  // [v6 address]:port
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return why = "the cloud address has an unclosed \"[\"", std::nullopt;
    url.host = std::string(authority.substr(1, close - 1));
    const auto after = authority.substr(close + 1);
    if (!after.empty() && !after.starts_with(":"))
      return why = "the cloud address has a malformed port", std::nullopt;
    if (!after.empty()) port = after.substr(1);
  } else {
    const auto colon = authority.rfind(':');
    url.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
  if (url.host.empty()) return why = "the cloud address has no host", std::nullopt;
  if (port.empty()) {
    url.port = url.tls ? "443" : "80";
  } else {
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos ||
        std::stoi(std::string(port)) > 65535 || std::stoi(std::string(port)) == 0) {
      why = "the cloud address has a malformed port";
      return std::nullopt;
    }
    url.port = std::string(port);
  }
  if (!url.tls && !url.loopback()) {
    why =
        "a plain http:// cloud address is only allowed on this machine (127.0.0.1, ::1, localhost); use "
        "https://";
    return std::nullopt;
  }
  return url;
}

}  // namespace platform
