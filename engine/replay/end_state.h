#pragma once

#include <cstdint>

namespace engine {
class Runtime;
}

namespace engine::replay {

// A hash of where a run ended: its score, the frame of the run, the state of the random
// generator and every object of the scene (name, active, world position to a tenth of a millimetre). Two runs
// that played differently end with different hashes.
std::uint64_t endStateHash(const Runtime& runtime, int score, std::uint32_t runFrame);

}  // namespace engine::replay
