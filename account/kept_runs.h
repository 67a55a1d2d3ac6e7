#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace account {

// The run a device keeps of a game's best: the score it ended with and its stored form.
struct KeptRun {
  std::int32_t score = 0;
  std::string replay;
};

// The runs the device keeps of each game's best, as the app keeps them beside the bests; the
// account layer sends them to the cloud to be verified. Provided on the runtime by the app.
class KeptRuns {
 public:
  virtual ~KeptRuns() = default;
  // The kept run of the game whose scores are in the cloud collection `collection`; none when
  // there is none (a best from before runs were kept).
  virtual std::optional<KeptRun> keptRun(std::string_view collection) const = 0;
};

}  // namespace account
