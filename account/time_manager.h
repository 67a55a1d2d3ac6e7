#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/ref.h"

namespace hub {
class GameManager;
}

namespace account {

// A wall-clock date and time without a time zone, to the second.
using LocalDateTime = std::chrono::local_time<std::chrono::seconds>;

// The device's local wall-clock time, to the microsecond.
using LocalClockTime = std::chrono::local_time<std::chrono::microseconds>;

// Where the countdown reads the time. Unset: the device's clock; a test sets a fixed one
// (TimeManager::clock(runtime).now = ...) to make the countdown deterministic.
struct LocalClock {
  std::function<LocalClockTime()> now;
};

// The device's current local time.
LocalClockTime deviceLocalNow();

// Counts down to the end of the current competition game's period and writes the Turkish
// countdown text every frame. One per process; a second one removes its own component.
class TimeManager : public engine::Component {
 public:
  static TimeManager* Instance(engine::Runtime& runtime);
  // The clock the countdown reads; the device's local time unless a test replaced it.
  static LocalClock& clock(engine::Runtime& runtime);

  LocalDateTime newFirstGame;
  LocalDateTime newSecondGame;
  int year = 2021;
  int month = 1;
  int day = 1;
  int hour = 0;
  // The first game's end as the cloud gives it (see CreateFirstGameDate); 0 until it does.
  int firstYear = 0;
  int firstMonth = 0;
  int firstDay = 0;
  int firstHour = 0;
  std::chrono::seconds remainTime{0};
  std::string remainTimeText;
  // Whether an end time has been built (from the cloud's period, or by the developer key): until
  // then the countdown shows nothing rather than a count to the built-in 2020 end, years past.
  bool endTimeKnown = false;
  engine::Ref<hub::GameManager> gameManager;

  TimeManager();

  void awake() override;
  void update() override;

  // Rebuilds newSecondGame from year, month, day and hour; false (and nothing changed)
  // when they do not form a valid date and hour.
  bool CreateDatabaseDate();
  // Rebuilds newFirstGame from firstYear ... firstHour, as CreateDatabaseDate does the second.
  bool CreateFirstGameDate();

 private:
  // The date and hour, or nothing (with a warning logged) when they form none.
  std::optional<LocalDateTime> endTimeOf(int y, int m, int d, int h);
};

// "Kalan Zaman :D Gün H Saat M Dk" for a time left (negative once the end has passed).
std::string countdownText(std::chrono::seconds remaining);

}  // namespace account
