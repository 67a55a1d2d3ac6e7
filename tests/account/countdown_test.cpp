#include <gtest/gtest.h>

#include "tests/account/account_process.h"

namespace account::test {
namespace {

using namespace std::chrono;

// Local time without a time zone: the parts are added to midnight of the date, so results do not
// depend on where the tests run.
LocalClockTime at(year_month_day date, hours h, minutes m, seconds s, microseconds us = microseconds{0}) {
  return LocalClockTime{local_days{date}.time_since_epoch() + h + m + s + us};
}

class CountdownTest : public AccountTest {
 protected:
  // A process whose countdown reads `now`, with the current game stored on the device, on a cloud
  // whose period document gives no end for the first game (as clouds made before it could).
  std::unique_ptr<AppProcess> startAt(int game, const std::function<void(AppProcess&)>& prepare = {}) {
    return startProcess({}, "phone", [this, game, prepare](AppProcess& app) {
      app.putCloudDocument("remainingtime", "current",
                           {{"year", std::int32_t{2020}},
                            {"month", std::int32_t{11}},
                            {"day", std::int32_t{20}},
                            {"hour", std::int32_t{0}}});
      app.runtime.settings().setInt("currentGame", game);
      TimeManager::clock(app.runtime).now = [this] { return now; };
      if (prepare) prepare(app);
    });
  }
  std::string textAfterAFrame(AppProcess& app) {
    app.harness.frames(1);
    return TimeManager::Instance(app.runtime)->remainTimeText;
  }

  LocalClockTime now = at(2020y / November / 18, hours{21}, minutes{56}, seconds{1});
};

TEST_F(CountdownTest, FirstGameCountsDownToItsFixedEndDroppingSeconds) {
  auto app = startAt(0);
  // 1 day, 2 hours, 3 minutes and 59 seconds (and a little) before 20 November 2020, 00:00.
  now = at(2020y / November / 18, hours{21}, minutes{56}, seconds{0}, microseconds{500000});
  EXPECT_EQ(textAfterAFrame(*app), "Kalan Zaman :1 Gün 2 Saat 3 Dk");
  // 90 minutes past the end: every part is truncated toward zero.
  now = at(2020y / November / 20, hours{1}, minutes{30}, seconds{0});
  // The 90 minutes split into -1 hour and -30 minutes with 0 days. Rounding down would give -1
  // day, 22 hours and 30 minutes instead.
  EXPECT_EQ(textAfterAFrame(*app), "Kalan Zaman :0 Gün -1 Saat -30 Dk");
}

TEST_F(CountdownTest, SecondGameCountsDownToTheCloudEndTime) {
  auto app = startAt(1, [](AppProcess& process) {
    // The month is text on purpose: numbers stored as strings must be read too, and a field that
    // is no part of the date must not disturb the others.
    process.putCloudDocument("remainingtime", "end",
                             {{"year", std::int32_t{2027}},
                              {"month", std::string("3")},
                              {"day", std::int32_t{14}},
                              {"hour", std::int32_t{9}},
                              {"note", std::string("ignored")}});
  });
  EXPECT_TRUE(app->logged("YIL: 2027"));
  EXPECT_TRUE(app->logged("AY: 3"));
  EXPECT_TRUE(app->logged("GÜN: 14"));
  EXPECT_TRUE(app->logged("SAAT: 9"));
  EXPECT_EQ(TimeManager::Instance(app->runtime)->newSecondGame, local_days{2027y / March / 14} + hours{9});
  // Again 1 day, 2 hours, 3 minutes and 59 seconds before the end.
  now = at(2027y / March / 13, hours{6}, minutes{56}, seconds{1});
  EXPECT_EQ(textAfterAFrame(*app), "Kalan Zaman :1 Gün 2 Saat 3 Dk");
}

TEST_F(CountdownTest, AnyOtherGameFreezesTheLastCountdown) {
  auto app = startAt(0);
  now = at(2020y / November / 19, hours{20}, minutes{0}, seconds{0});
  EXPECT_EQ(textAfterAFrame(*app), "Kalan Zaman :0 Gün 4 Saat 0 Dk");
  app->gameManager().currentGame = 2;
  // One hour is left now, so a countdown still running would show 1 Saat instead of the frozen 4.
  now = at(2020y / November / 19, hours{23}, minutes{0}, seconds{0});
  EXPECT_EQ(textAfterAFrame(*app), "Kalan Zaman :0 Gün 4 Saat 0 Dk");

  // With no countdown computed before, it shows zeros.
  auto fresh = startAt(2);
  EXPECT_EQ(textAfterAFrame(*fresh), "Kalan Zaman :0 Gün 0 Saat 0 Dk");
}

TEST_F(CountdownTest, TheEndTimeIsBuiltFromTheWholeDocumentWhateverItsFieldOrder) {
  struct Case {
    platform::Fields fields;
    LocalDateTime end;
  };
  const LocalDateTime initial = local_days{2020y / November / 20};
  const Case cases[] = {
      // The day comes first while the design-time month (April) has only 30 days.
      {{{"day", std::int32_t{31}},
        {"month", std::int32_t{5}},
        {"year", std::int32_t{2027}},
        {"hour", std::int32_t{8}}},
       local_days{2027y / May / 31} + hours{8}},
      // Only year and month: day and hour keep their design-time values.
      {{{"year", std::int32_t{2028}}, {"month", std::int32_t{2}}},
       local_days{2028y / February / 10} + hours{6}},
      // Not a date at all: the end time stays.
      {{{"year", std::int32_t{2027}}, {"month", std::int32_t{2}}, {"day", std::int32_t{30}}}, initial},
      // Not a number: the walk stops there.
      {{{"year", std::int32_t{2029}}, {"month", std::string("Mayıs")}}, initial},
  };
  int device = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(device);
    testing_support::TempFolder cloud;
    AppProcess app(cloud.path(), folder.path() / ("device-" + std::to_string(device++)), config);
    app.putCloudDocument("remainingtime", "current", c.fields);
    app.runtime.start();
    app.harness.frames(1);
    TimeManager& clock = *TimeManager::Instance(app.runtime);
    clock.month = 4;
    clock.day = 10;
    clock.hour = 6;
    app.harness.seconds(1.5);
    EXPECT_EQ(clock.newSecondGame, c.end);
  }
}

// A fresh cloud has a period that ends in the future, for whichever game is current; the device
// reads its own clock here.
TEST_F(CountdownTest, AFreshCloudCountsDownToAnEndInTheFuture) {
  for (const int game : {0, 1}) {
    SCOPED_TRACE(game);
    auto app = startProcess({}, "fresh-" + std::to_string(game), [game](AppProcess& process) {
      process.runtime.settings().setInt("currentGame", game);
    });
    app->harness.seconds(1.5);
    app->harness.frames(1);
    const auto& clock = *TimeManager::Instance(app->runtime);
    EXPECT_TRUE(clock.remainTimeText.starts_with("Kalan Zaman :")) << clock.remainTimeText;
    EXPECT_GT(clock.remainTime.count(), 0) << clock.remainTimeText;
    EXPECT_LE(clock.remainTime, hours{24 * 62});
  }
}

TEST_F(CountdownTest, TheFirstGameTakesItsEndFromTheCloudWhenItGivesOne) {
  auto app = startAt(0, [](AppProcess& process) {
    process.putCloudDocument("remainingtime", "current",
                             {{"year", std::int32_t{2027}},
                              {"month", std::int32_t{3}},
                              {"day", std::int32_t{14}},
                              {"hour", std::int32_t{9}},
                              {"firstYear", std::int32_t{2027}},
                              {"firstMonth", std::int32_t{2}},
                              {"firstDay", std::int32_t{28}},
                              {"firstHour", std::int32_t{20}}});
  });
  app->harness.seconds(1.5);
  EXPECT_EQ(TimeManager::Instance(app->runtime)->newFirstGame, local_days{2027y / February / 28} + hours{20});
  now = at(2027y / February / 27, hours{17}, minutes{56}, seconds{1});
  EXPECT_EQ(textAfterAFrame(*app), "Kalan Zaman :1 Gün 2 Saat 3 Dk");
}

// Until an end time is built (the cloud's answer comes a second after start), no countdown is shown:
// not one to the built-in end of 2020, years past.
TEST(CountdownText, NothingIsShownUntilAnEndTimeIsKnown) {
  engine::RuntimeOptions options;
  options.echoLog = false;
  engine::Runtime runtime(options);
  engine::Harness harness(runtime);
  runtime.scenes().add("Menu",
                       [](engine::Runtime& rt) { rt.createObject("TimeManager").add<TimeManager>(); });
  runtime.start();
  harness.frames(2);
  TimeManager& clock = *TimeManager::Instance(runtime);
  EXPECT_EQ(clock.remainTimeText, "");
  clock.year = 2999;
  ASSERT_TRUE(clock.CreateDatabaseDate());
  harness.frames(1);
  EXPECT_TRUE(clock.remainTimeText.starts_with("Kalan Zaman :")) << clock.remainTimeText;
}

TEST(CountdownText, InvalidEndDatesKeepThePreviousOne) {
  engine::RuntimeOptions options;
  options.echoLog = false;
  engine::Runtime runtime(options);
  auto& clock = runtime.createObject("TimeManager").add<TimeManager>();
  clock.year = 2027;
  clock.month = 4;
  clock.day = 30;
  clock.hour = 23;
  ASSERT_TRUE(clock.CreateDatabaseDate());
  const LocalDateTime valid = clock.newSecondGame;
  // In order: 31 April, 29 February in a year that is not a leap year, months 13 and 0, hour 24
  // and day 0. The first entry names std::tuple so that the list's type can be deduced; the others
  // convert to it.
  for (auto [month, day, hour] :
       {std::tuple{4, 31, 0}, {2, 29, 0}, {13, 1, 0}, {0, 1, 0}, {5, 1, 24}, {5, 0, 0}}) {
    SCOPED_TRACE(std::to_string(month) + "/" + std::to_string(day) + " " + std::to_string(hour));
    clock.month = month;
    clock.day = day;
    clock.hour = hour;
    EXPECT_FALSE(clock.CreateDatabaseDate());
    EXPECT_EQ(clock.newSecondGame, valid);
  }
  // Years a calendar year cannot hold, 67563 among them: it would wrap round to 2027.
  clock.month = 5;
  clock.day = 1;
  clock.hour = 0;
  // 1 May at 00:00 is valid, so only the year can be refused. In 16 bits -63509 also wraps to 2027
  // (-63509 + 65536), so the range has to be checked on the int, before the conversion.
  for (int year : {67563, 10000, 0, -63509}) {
    SCOPED_TRACE(year);
    clock.year = year;
    EXPECT_FALSE(clock.CreateDatabaseDate());
    EXPECT_EQ(clock.newSecondGame, valid);
  }
}

}  // namespace
}  // namespace account::test
