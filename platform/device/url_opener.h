#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True for an absolute http or https address with a host and without spaces or control
// characters. Nothing else is handed to the system opener (no files, no scripts, no options).
bool isWebAddress(std::string_view url);

// The argument vector that opens `url`: the opener program, then the address as one argument.
std::vector<std::string> openerArguments(std::string_view opener, std::string_view url);

// Starts arguments[0] (looked up in PATH) with the given arguments, without a shell and without
// waiting for it; a background thread reaps it. Returns 0, or the errno of the failure (ENOENT
// when the program is not installed).
int spawnDetached(const std::vector<std::string>& arguments);

}  // namespace platform
