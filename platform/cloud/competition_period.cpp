/*
 * Translates between the period document's separate year, month, day and hour fields and one
 * wall-clock time per game, and works out the end a period gets by default. Reading collects the
 * four parts by name and gives nothing unless all of them are present and form a real date;
 * writing replaces the same four parts and leaves other fields in place. The times carry no zone:
 * the machine's offset is applied once, when the clock is read, and everything after that is plain
 * calendar arithmetic.
 */
#include "platform/cloud/competition_period.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <ctime>

namespace platform {

namespace {

using namespace std::chrono;

struct PartNames {
  const char* year;
  const char* month;
  const char* day;
  const char* hour;
};

PartNames namesOf(PeriodGame game) {
  if (game == PeriodGame::First) return {"firstYear", "firstMonth", "firstDay", "firstHour"};
  return {"year", "month", "day", "hour"};
}

// The first field with the name decides. A text counts if it is a number from end to end: "12"
// gives 12, while "12h", " 12" and an empty text give nothing, as does a double.
std::optional<int> integerIn(const Fields& fields, const char* name) {
  for (const auto& field : fields) {
    if (field.name != name) continue;
    if (const auto* number = std::get_if<std::int32_t>(&field.value)) return *number;
    if (const auto* text = std::get_if<std::string>(&field.value)) {
      int value = 0;
      const auto* end = text->data() + text->size();
      const auto [stop, error] = std::from_chars(text->data(), end, value);
      if (error == std::errc() && stop == end) return value;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

void setField(Fields& fields, const char* name, int value) {
  for (auto& field : fields) {
    if (field.name == name) {
      field.value = static_cast<std::int32_t>(value);
      return;
    }
  }
  fields.push_back({name, static_cast<std::int32_t>(value)});
}

WallClockTime lastDayAt20(year_month month) {
  return local_days{month / last} + hours{20};
}

}  // namespace

WallClockTime localNow() {
  const auto utc = time_point_cast<seconds>(system_clock::now());
  const std::time_t whole = system_clock::to_time_t(utc);
  std::tm local{};
  localtime_r(&whole, &local);
  // The offset is seconds east of UTC, so 12:00 UTC with an offset of 7200 reads as 14:00 local
  // time.
  return WallClockTime{utc.time_since_epoch() + seconds{local.tm_gmtoff}};
}

WallClockTime defaultPeriodEnd(WallClockTime now) {
  const year_month_day today{floor<days>(now)};
  const year_month thisMonth{today.year(), today.month()};
  const auto end = lastDayAt20(thisMonth);
  // The comparison is strict: at exactly 20:00 on 31 May the answer is already 30 June 20:00.
  // Adding a month to December carries into the next year.
  return end > now ? end : lastDayAt20(thisMonth + months{1});
}

std::optional<WallClockTime> periodEndIn(const Fields& fields, PeriodGame game) {
  const auto names = namesOf(game);
  const auto y = integerIn(fields, names.year);
  const auto m = integerIn(fields, names.month);
  const auto d = integerIn(fields, names.day);
  const auto h = integerIn(fields, names.hour);
  // Ranges come before the casts below, which would turn a negative month or day into a large
  // unsigned number.
  if (!y || !m || !d || !h || *y < 1 || *y > 9999 || *m < 1 || *m > 12 || *d < 1 || *d > 31 || *h < 0 ||
      *h > 23)
    return std::nullopt;
  const year_month_day date{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
  // Catches days that pass the range test but that the month lacks, such as 31 April.
  if (!date.ok()) return std::nullopt;
  return local_days{date} + hours{*h};
}

Fields withPeriodEnd(Fields fields, PeriodGame game, WallClockTime end) {
  const auto names = namesOf(game);
  const auto midnight = floor<days>(end);
  const year_month_day date{midnight};
  setField(fields, names.year, static_cast<int>(date.year()));
  setField(fields, names.month, static_cast<int>(static_cast<unsigned>(date.month())));
  setField(fields, names.day, static_cast<int>(static_cast<unsigned>(date.day())));
  // Minutes are cut off, so an end at 20:45 is stored as hour 20.
  setField(fields, names.hour, static_cast<int>(duration_cast<hours>(end - midnight).count()));
  return fields;
}

Fields freshPeriodFields(WallClockTime now) {
  const auto end = defaultPeriodEnd(now);
  return withPeriodEnd(withPeriodEnd({}, PeriodGame::Second, end), PeriodGame::First, end);
}

std::string wallClockText(WallClockTime time) {
  const auto midnight = floor<days>(time);
  const year_month_day date{midnight};
  const hh_mm_ss clock{time - midnight};
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                     clock.hours().count(), clock.minutes().count());
}

}  // namespace platform
