#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>

namespace hubcloud {

// The writes and reads of a load run second by second, with the latency of each second's
// requests: what the run's totals hide (a store that collapses after a while, a stall of a
// second). Safe to add to from many threads; memory is fixed by the run's length.
class LoadTimeline {
 public:
  using Clock = std::chrono::steady_clock;
  enum Kind { kWrite, kRead, kKinds };

  LoadTimeline(Clock::time_point start, unsigned seconds);

  // A request of the kind that ended at `end` after `seconds`.
  void add(Kind kind, Clock::time_point end, double seconds);

  struct Second {
    std::size_t requests[kKinds] = {};
    double p99 = 0;  // of both kinds, in seconds (to within 5%)
  };
  Second second(unsigned index) const;
  unsigned seconds() const { return seconds_; }

 private:
  // Latency buckets growing by 5% from 10 µs; the last holds everything slower.
  static constexpr std::size_t kBuckets = 320;
  struct Slot {
    std::atomic<std::size_t> requests[kKinds] = {};
    std::array<std::atomic<std::size_t>, kBuckets> latencies = {};
  };
  static std::size_t bucketOf(double seconds);
  static double upperBoundOf(std::size_t bucket);

  const Clock::time_point start_;
  const unsigned seconds_;
  std::unique_ptr<Slot[]> slots_;
};

}  // namespace hubcloud
