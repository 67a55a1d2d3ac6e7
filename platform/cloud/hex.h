#pragma once

#include <sodium.h>

#include <array>
#include <string>

namespace platform {

// Bytes as lower-case hex digits (libsodium's constant-time encoder).
template <std::size_t N>
std::string hex(const std::array<unsigned char, N>& bytes) {
  std::array<char, N * 2 + 1> text{};
  sodium_bin2hex(text.data(), text.size(), bytes.data(), bytes.size());
  return std::string(text.data(), N * 2);
}

}  // namespace platform
