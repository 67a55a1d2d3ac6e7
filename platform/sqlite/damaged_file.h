#pragma once

#include <filesystem>
#include <string>

namespace platform {

struct MoveAsideResult {
  std::filesystem::path movedTo;  // new path of the main file when the move worked
  std::string error;              // empty when the move worked
};

// Renames a damaged SQLite file, and its -wal and -shm companions when present, to
// "<file>.damaged-<UTC time>" (with a counter when that name is taken). Nothing is deleted and no
// existing file is overwritten. The companions must move too: a stale WAL left next to a fresh
// store would be replayed into it.
MoveAsideResult moveDamagedAside(const std::filesystem::path& file);

}  // namespace platform
