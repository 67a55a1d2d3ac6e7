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

// The most a stored run may unpack to, and the most frames it may hold, for it to be read. What
// one reads of a file from outside is bounded by these: a small file of unchanged frames or of
// presses can unpack to millions.
struct DecodeLimits {
  std::size_t maxPlainBytes = 64u << 20;
  std::size_t maxFrames = std::numeric_limits<std::size_t>::max();
};

// Reads a stored run; on a damaged, truncated or foreign file, or one over the limits, returns
// nothing and says why.
std::optional<Replay> decode(std::string_view bytes, std::string& error, const DecodeLimits& limits = {});

}  // namespace engine::replay
