#pragma once

#include <filesystem>

namespace platform {

// The folder where the app keeps what outlives a run on this device (settings, the local cloud,
// the sign-in session): $XDG_DATA_HOME/arcadehub, else ~/.local/share/arcadehub, else
// ./arcadehub-data when neither variable is set. The folder is not created here.
std::filesystem::path defaultDataDir();

// The same rule with the environment handed in (null for an unset variable), for callers that
// already hold the values and for tests.
std::filesystem::path dataDirFrom(const char* xdgDataHome, const char* home);

}  // namespace platform
