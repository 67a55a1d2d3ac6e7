#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The runtime's one seedable generator, so a seeded run repeats exactly.
class Random {
 public:
  explicit Random(std::uint32_t seed = 0) : engine_(seed) {}
  void seed(std::uint32_t seed) { engine_.seed(seed); }

  // 32 random bits (a run's seed is drawn with it).
  std::uint32_t bits() { return static_cast<std::uint32_t>(engine_()); }
  // In [0, 1], both ends included.
  float value() { return static_cast<float>(engine_() % 16777217u) / 16777216.0f; }
  // From a up to b - 1; a when the range is empty.
  int range(int a, int b) {
    if (b <= a) return a;
    return a + static_cast<int>(engine_() % static_cast<std::uint32_t>(b - a));
  }
  // From a to b, both ends included.
  float range(float a, float b) { return a + (b - a) * value(); }

 private:
  std::mt19937 engine_;
};

}  // namespace engine
