/*
 * Keeps the time left until the current game's competition period ends and turns it into text on
 * every update. The end times come from separate date numbers, which are checked in one place; a
 * refused date leaves the former end time standing. Each update subtracts the clock's reading from
 * the end time that belongs to the current game, and the text stays empty until an end time is
 * marked as known.
 */
#include "account/time_manager.h"

#include <ctime>

#include "engine/runtime.h"
#include "hub/config.h"
#include "hub/game_manager.h"
#include "hub/single_instance.h"

namespace account {

namespace {

using namespace std::chrono;

// The end time both games start with, until the cloud gives the second one.
constexpr LocalDateTime kInitialEndTime = local_days{year{2020} / November / 20} + seconds{0};

}  // namespace

LocalClockTime deviceLocalNow() {
  const auto utcNow = time_point_cast<microseconds>(system_clock::now());
  // The C call works in whole seconds and is used only for the zone offset. The fraction survives
  // in utcNow: 12:00:00.25 UTC with an offset of 10800 gives 15:00:00.25.
  const std::time_t whole = system_clock::to_time_t(time_point_cast<seconds>(utcNow));
  std::tm local{};
  localtime_r(&whole, &local);
  // The offset of the local time zone at this moment, daylight saving included.
  const seconds offset{local.tm_gmtoff};
  return LocalClockTime{utcNow.time_since_epoch() + offset};
}

TimeManager* TimeManager::Instance(engine::Runtime& runtime) {
  return hub::instanceOf<TimeManager>(runtime);
}

LocalClock& TimeManager::clock(engine::Runtime& runtime) {
  return runtime.statics<LocalClock>();
}

TimeManager::TimeManager() : newFirstGame(kInitialEndTime), newSecondGame(kInitialEndTime) {}

void TimeManager::awake() {
  hub::claimInstance(*this, hub::Duplicate::RemoveComponent, true);
}

void TimeManager::update() {
  engine::Runtime& rt = runtime();
  const LocalClock& source = clock(rt);
  const LocalClockTime now = source.now ? source.now() : deviceLocalNow();
  hub::GameManager* manager = gameManager ? gameManager.get() : hub::GameManager::Instance(rt);
  // Without a manager the countdown falls back to game 0, the first game.
  const int game = manager ? manager->currentGame : 0;
  if (!endTimeKnown) {
    remainTimeText.clear();
  } else if (game == 1) {
    // Truncated toward zero, so seconds are dropped rather than rounded, on either side of the end.
    remainTime = duration_cast<seconds>(newSecondGame - now);
  } else if (game == 0) {
    remainTime = duration_cast<seconds>(newFirstGame - now);
  }
  // For a game number other than 0 or 1 remainTime keeps its last value, and the text is built
  // from that.
  if (endTimeKnown) remainTimeText = countdownText(remainTime);
  if (hub::config(rt).developerKeys && rt.input().keyDown(engine::Key::T)) CreateDatabaseDate();
}

bool TimeManager::CreateDatabaseDate() {
  const auto end = endTimeOf(year, month, day, hour);
  if (!end) return false;
  newSecondGame = *end;
  endTimeKnown = true;
  return true;
}

bool TimeManager::CreateFirstGameDate() {
  const auto end = endTimeOf(firstYear, firstMonth, firstDay, firstHour);
  if (end) newFirstGame = *end;
  return end.has_value();
}

std::optional<LocalDateTime> TimeManager::endTimeOf(int y, int m, int d, int h) {
  // A calendar year holds only a short range; a larger number would wrap round to another year.
  const bool yearFits = y >= 1 && y <= 9999;
  // The raw numbers are checked below as well as the date, because the calendar types store them
  // in less room and a large month could turn into a valid one. date.ok() then catches what the
  // ranges miss, such as 30 February.
  const year_month_day date{std::chrono::year{yearFits ? y : 1}, std::chrono::month{static_cast<unsigned>(m)},
                            std::chrono::day{static_cast<unsigned>(d)}};
  if (!yearFits || m < 1 || m > 12 || d < 1 || d > 31 || !date.ok() || h < 0 || h > 23) {
    runtime().log().warning("The competition end date " + std::to_string(y) + "-" + std::to_string(m) + "-" +
                            std::to_string(d) + " " + std::to_string(h) + ":00 is not a valid date");
    return std::nullopt;
  }
  return local_days{date} + hours{h};
}

std::string countdownText(std::chrono::seconds remaining) {
  const long long total = remaining.count();
  // Each part is cut from the total: 200000 seconds give 2 days, 55 % 24 = 7 hours and 3333 % 60 =
  // 33 minutes. After the end the parts turn negative: -90 seconds give -1 minute.
  const long long days = total / 86400;
  const long long hoursPart = total / 3600 % 24;
  const long long minutesPart = total / 60 % 60;
  return "Kalan Zaman :" + std::to_string(days) + " Gün " + std::to_string(hoursPart) + " Saat " +
         std::to_string(minutesPart) + " Dk";
}

}  // namespace account
