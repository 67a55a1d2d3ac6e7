/*
 * Counts requests into one slot a second and turns a slot's latency histogram into a p99. Adding
 * is two relaxed atomic increments in slots allocated at construction, so threads need no lock and
 * a second can be read while requests still arrive.
 */
#include "hubcloud/load_command_timeline.h"

#include <algorithm>
#include <cmath>

namespace hubcloud {

namespace {

constexpr double kFirstBound = 10e-6;
constexpr double kGrowth = 1.05;

}  // namespace

// `seconds` must be at least 1, as a request outside the run is clamped to a slot from 0 to
// `seconds` - 1.
LoadTimeline::LoadTimeline(Clock::time_point start, unsigned seconds)
    : start_(start), seconds_(seconds), slots_(std::make_unique<Slot[]>(seconds)) {}

std::size_t LoadTimeline::bucketOf(double seconds) {
  if (seconds <= kFirstBound) return 0;
  // Rounds up, so the bucket's bound lies at or above the latency, except in the last one: 11 µs
  // gives 1.95, so bucket 2, which ends at about 11.03 µs.
  const auto bucket =
      static_cast<std::size_t>(std::ceil(std::log(seconds / kFirstBound) / std::log(kGrowth)));
  return std::min(bucket, kBuckets - 1);
}

double LoadTimeline::upperBoundOf(std::size_t bucket) {
  return kFirstBound * std::pow(kGrowth, static_cast<double>(bucket));
}

void LoadTimeline::add(Kind kind, Clock::time_point end, double seconds) {
  const auto index = std::chrono::duration_cast<std::chrono::seconds>(end - start_).count();
  // A request that ends after the last second (it started before the deadline) counts in it.
  auto& slot = slots_[std::clamp<std::int64_t>(index, 0, seconds_ - 1)];
  slot.requests[kind].fetch_add(1, std::memory_order_relaxed);
  slot.latencies[bucketOf(seconds)].fetch_add(1, std::memory_order_relaxed);
}

LoadTimeline::Second LoadTimeline::second(unsigned index) const {
  Second second;
  const auto& slot = slots_[index];
  std::size_t total = 0;
  for (int kind = 0; kind < kKinds; ++kind) {
    second.requests[kind] = slot.requests[kind].load(std::memory_order_relaxed);
    total += second.requests[kind];
  }
  if (total == 0) return second;
  // The smallest bound under which at least 99% of the second's requests ended.
  const auto wanted = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(total)));
  std::size_t seen = 0;
  for (std::size_t bucket = 0; bucket < kBuckets; ++bucket) {
    seen += slot.latencies[bucket].load(std::memory_order_relaxed);
    if (seen >= wanted) {
      second.p99 = upperBoundOf(bucket);
      break;
    }
  }
  return second;
}

}  // namespace hubcloud
