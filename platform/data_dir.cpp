#include "platform/data_dir.h"

#include <cstdlib>

namespace platform {

std::filesystem::path dataDirFrom(const char* xdgDataHome, const char* home) {
  // An empty or relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
  if (xdgDataHome != nullptr && std::filesystem::path(xdgDataHome).is_absolute()) {
    return std::filesystem::path(xdgDataHome) / "arcadehub";
  }
  if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".local" / "share" / "arcadehub";
  return std::filesystem::path("arcadehub-data");
}

std::filesystem::path defaultDataDir() {
  return dataDirFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace platform
