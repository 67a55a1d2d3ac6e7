/*
 * Finds fields in documents, takes the current time and turns values into text. toText hands the
 * variant to TextOf, which has an overload for each type a Value can hold. Timestamps first go
 * through isShowableTimestamp, which decides between a calendar date and a raw count.
 */
#include "platform/cloud/value.h"

#include <fmt/format.h>

namespace platform {

// The pointer leads into fields, so it must not be used after fields is changed.
const Value* Document::find(std::string_view name) const {
  for (const auto& field : fields) {
    if (field.name == name) return &field.value;
  }
  return nullptr;
}

namespace {

struct TextOf {
  std::string operator()(Null) const { return "null"; }
  std::string operator()(const std::string& text) const { return text; }
  std::string operator()(std::int32_t number) const { return fmt::to_string(number); }
  std::string operator()(double number) const { return fmt::to_string(number); }
  std::string operator()(Timestamp time) const {
    if (!isShowableTimestamp(time)) return fmt::format("@{}us", time.time_since_epoch().count());
    // Worked out with calendar types, which hold any of these years (a conversion to a clock of
    // nanoseconds would overflow after 2262).
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date(day);
    // floor rounds towards the past, so the clock part is never negative: one microsecond before
    // the epoch gives 1969-12-31 and 23:59:59.999999.
    const std::chrono::hh_mm_ss<std::chrono::microseconds> clock(time - day);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       clock.hours().count(), clock.minutes().count(), clock.seconds().count(),
                       clock.subseconds().count());
  }
  std::string operator()(ServerTimestamp) const { return "(server timestamp)"; }
};

}  // namespace

bool isShowableTimestamp(Timestamp time) {
  using namespace std::chrono;
  constexpr sys_days kFirst = year{1} / January / 1;
  // This end is excluded, so the last microsecond of 9999 still passes and the year fits the four
  // digits TextOf prints.
  constexpr sys_days kAfterLast = year{10000} / January / 1;
  // Compared in microseconds, which hold every value a Timestamp can have.
  return time >= Timestamp(kFirst) && time < Timestamp(kAfterLast);
}

std::string toText(const Value& value) {
  return std::visit(TextOf{}, value);
}

Timestamp timestampNow() {
  // The system clock may tick finer than a microsecond; the cast drops the rest.
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

}  // namespace platform
