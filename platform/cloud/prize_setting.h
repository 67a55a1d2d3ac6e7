#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/value.h"

namespace platform {

// The competition's prizes: one setting in the cloud, the document "current" of the collection
// "prizes", which every game's prize panel reads. It names the prize of each winning place, first
// place first; the number of winners is the number of prizes. The operator writes it (hubcloud
// set-prizes); the app only reads it.
inline constexpr const char* kPrizesCollection = "prizes";
inline constexpr const char* kPrizesDocument = "current";
inline constexpr std::size_t kMaxWinners = 10;  // the ranking shows ten places
inline constexpr std::size_t kMaxPrizeBytes = 40;

struct Prizes {
  std::vector<std::string> places;

  bool operator==(const Prizes&) const = default;
};

// What a cloud without the setting offers: the first three places.
Prizes defaultPrizes();

// Why these prizes cannot be the setting (none, more than kMaxWinners, an empty or overlong one,
// one with a line break), or nothing.
std::optional<std::string> checkPrizes(const Prizes& prizes);

// The document's fields: "winners" (how many) and "place1" to "placeN".
Fields prizeFields(const Prizes& prizes);
// The prizes a stored document holds, or nothing when it is not a valid setting.
std::optional<Prizes> readPrizes(const Fields& fields);

}  // namespace platform
