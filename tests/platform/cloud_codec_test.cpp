/*
 * Checks the codec that turns a document's fields into a stored body and back, and the text form
 * of timestamps. Packed bodies are both written and read here, JSON ones only read; damaged input
 * of either kind must give an empty result instead of partial fields.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/cloud/document_codec.h"

namespace platform {
namespace {

// Every kind of value, with the texts that need care (quotes, escapes, letters beyond ASCII,
// control characters), comes back as it went in.
TEST(DocumentCodecTest, EveryValueComesBackAsWritten) {
  // The smallest integer is spelled as a subtraction because 2147483648 does not fit a 32-bit
  // integer. 5.0 has to return as a double, and the negative time lies 1.234567 seconds before
  // 1970.
  const Fields fields = {
      {"nickname", std::string("Çağrı \"Ö\" \\ / İş")},
      {"control", std::string("line\nbreak\ttab\x01")},
      {"emoji", std::string("\xF0\x9F\x8E\xAE")},
      {"low", std::int32_t{-2147483647 - 1}},
      {"high", std::int32_t{2147483647}},
      {"zero", std::int32_t{0}},
      {"whole", 5.0},
      {"huge", 1e+20},
      {"half", -0.5},
      {"none", Null{}},
      {"when", Timestamp(std::chrono::microseconds(-1'234'567))},
      {"ad\u00e7", std::string()},
  };
  const auto decoded = decodeFields(encodeFields(fields));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, fields);
}

// Far times print by the calendar, where a clock of nanoseconds would overflow after 2262.
TEST(ValueTextTest, TimestampsPrintAcrossTheWholeCalendar) {
  using namespace std::chrono;
  struct Case {
    Timestamp time;
    const char* text;
  };
  const auto at = [](sys_days day, microseconds time) { return Timestamp(day) + time; };
  // The 1969 row is a negative count, 3,600 seconds before 1970, that must round down to the
  // previous day. The largest count lies far beyond the year 9999, so it prints as the raw number
  // of microseconds.
  const Case cases[] = {
      {at(year{2024} / 5 / 1, hours(12)), "2024-05-01T12:00:00.000000Z"},
      {at(year{2300} / 1 / 2, hours(3) + minutes(4) + seconds(5) + microseconds(6)),
       "2300-01-02T03:04:05.000006Z"},
      {at(year{9999} / 12 / 31, hours(23) + minutes(59) + seconds(59) + microseconds(999'999)),
       "9999-12-31T23:59:59.999999Z"},
      {at(year{1969} / 12 / 31, hours(23)), "1969-12-31T23:00:00.000000Z"},
      {at(year{1} / 1 / 1, {}), "0001-01-01T00:00:00.000000Z"},
      {Timestamp(microseconds(std::numeric_limits<std::int64_t>::max())), "@9223372036854775807us"},
  };
  for (const auto& c : cases) EXPECT_EQ(toText(Value(c.time)), c.text);
}

TEST(DocumentCodecTest, DamagedPackedBodiesAreRefused) {
  const std::string packed = encodeFields({{"nickname", std::string("Ada")}, {"score", std::int32_t{70000}}});
  // One byte missing and one too many are refused alike, so a body must be consumed exactly to its
  // end.
  EXPECT_FALSE(decodeFields(packed.substr(0, packed.size() - 1)).has_value()) << "cut short";
  EXPECT_FALSE(decodeFields(packed + "x").has_value()) << "trailing bytes";
  EXPECT_FALSE(decodeFields("").has_value());
  EXPECT_FALSE(decodeFields(std::string("\x91\x01", 2)).has_value()) << "an array, not an object";
}

// Bodies an earlier version wrote as JSON text.
TEST(DocumentCodecTest, JsonBodiesThatCouldNotHaveBeenWrittenAreRefused) {
  // 2147483648 is one past the largest 32-bit integer. An object as a value passes as a timestamp
  // with a whole number; empty, with another key or with a fraction it is refused.
  const std::vector<std::string> damaged = {
      "",
      "[]",
      "{\"a\":1",
      "{\"a\":1} x",
      "{\"a\":2147483648}",
      "{\"a\":true}",
      "{\"a\":01}",
      "{\"a\":{}}",
      "{\"a\":{\"timestamp\":1.5}}",
      "{\"a\":{\"other\":1}}",
      "{\"a\":\"\xC3\x28\"}",          // a broken two-byte letter
      "{\"a\":\"\xC0\xAF\"}",          // an overlong slash
      "{\"a\":\"\xED\xA0\x80\"}",      // a surrogate half
      "{\"a\":\"\xF4\x90\x80\x80\"}",  // past U+10FFFF
      "{\"a\":\"raw\ncontrol\"}",
  };
  for (const auto& body : damaged) EXPECT_FALSE(decodeFields(body, BodyFormat::Json).has_value()) << body;
}

TEST(DocumentCodecTest, ReadsJsonBodiesOfEarlierVersions) {
  // Spaces, newlines and tabs between tokens are skipped, and the timestamp 7 becomes 7
  // microseconds.
  const auto decoded = decodeFields(
      " { \"a\" : \"\\u00c7\\n\" ,\n\"b\":\t-12 , \"c\" : { \"timestamp\" : 7 } } ", BodyFormat::Json);
  ASSERT_TRUE(decoded.has_value());
  const Fields expected = {
      {"a", std::string("Ç\n")}, {"b", std::int32_t{-12}}, {"c", Timestamp(std::chrono::microseconds(7))}};
  EXPECT_EQ(*decoded, expected);
}

}  // namespace
}  // namespace platform
