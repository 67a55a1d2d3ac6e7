/*
 * Screens web addresses and starts an outside program to open them. The steps are separate: a
 * caller screens with isWebAddress, builds the arguments, then spawns. The child runs on by itself
 * while a detached thread collects its exit status.
 */
#include "platform/device/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <thread>

extern char** environ;

namespace platform {

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

bool isWebAddress(std::string_view url) {
  std::string_view rest;
  for (std::string_view scheme : {"http://", "https://"}) {
    if (startsWithIgnoringCase(url, scheme)) rest = url.substr(scheme.size());
  }
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  if (host.empty()) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte == 0x7f;
  });
}

std::vector<std::string> openerArguments(std::string_view opener, std::string_view url) {
  return {std::string(opener), std::string(url)};
}

int spawnDetached(const std::vector<std::string>& arguments) {
  // argv borrows the strings' memory, so arguments must stay alive during the spawn call; it must
  // also hold at least the program name.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int error = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
  if (error != 0) return error;
  // The opener may live as long as the browser it starts; waiting for it must not hold up the game.
  std::thread([child] {
    // An ended child stays a zombie until it is waited for; a wait interrupted by a signal starts
    // over.
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 0;
}

}  // namespace platform
