#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The highest score an honest run of `gametime` seconds (as a score document carries it: the
// run's play time rounded to whole seconds) can reach in the game whose score collection is
// `collection`, with a margin; nothing for a collection that is no game's. Worked out from each
// game's own rules, as numbers: the store never runs game code.
std::optional<std::int64_t> plausibleScoreBound(std::string_view collection, std::int64_t gametime);

}  // namespace platform
