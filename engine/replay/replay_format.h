#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "engine/replay/replay.h"

namespace engine::replay {

// The stored form: "AHRP", the format version (4 bytes, little end first), then one zstd frame
// with a checksum holding the run. Inputs are stored as changes from the frame before.
std::string encode(const Replay& replay);

// Reads a stored run; on a damaged, truncated or foreign file, or one of more than `maxFrames`
// frames, returns nothing and says why.
std::optional<Replay> decode(std::string_view bytes, std::string& error,
                             std::size_t maxFrames = std::numeric_limits<std::size_t>::max());

}  // namespace engine::replay
