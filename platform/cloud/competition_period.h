#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/cloud/value.h"

namespace platform {

// A wall-clock date and time without a time zone, as the period's ends are kept: the devices
// compare them with their own local time.
using WallClockTime = std::chrono::local_time<std::chrono::seconds>;

// The document of "remainingtime" that holds both games' ends.
inline constexpr const char* kPeriodCollection = "remainingtime";
inline constexpr const char* kPeriodDocument = "current";

// The two games whose ends the period document holds: the second's in "year", "month", "day",
// "hour" (as devices have always read them), the first's in "firstYear" ... "firstHour".
enum class PeriodGame { First, Second };

// This machine's local time now, to the second.
WallClockTime localNow();

// The end a period gets when no one has set one: 20:00 on the last day of the month of `now`, or
// of the next month once that has passed.
WallClockTime defaultPeriodEnd(WallClockTime now);

// The game's end as the period document's fields give it (integers, or texts of digits), or
// nothing when a part is missing or they form no date and hour.
std::optional<WallClockTime> periodEndIn(const Fields& fields, PeriodGame game);
// The fields with the game's end set to `end`, every other field kept.
Fields withPeriodEnd(Fields fields, PeriodGame game, WallClockTime end);
// The fields of a fresh cloud's period document: both games end at defaultPeriodEnd(now).
Fields freshPeriodFields(WallClockTime now);

// "2024-05-31 20:00".
std::string wallClockText(WallClockTime time);

}  // namespace platform
