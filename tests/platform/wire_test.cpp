#include "platform/remote/wire.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::wire {
namespace {

// The text a store writes straight out is the text the JSON tree of the same fields dumps, for
// every kind of value and the texts that need escaping, so that bodies written either way compare
// equal.
TEST(WireTest, RenderedFieldsAreTheTreesText) {
  const Fields fields = {
      {"nickname", std::string("Çağrı \"Ö\" \\ / İş")},
      {"control", std::string("line\nbreak\ttab\x01\x1f\x7f")},
      {"emoji", std::string("\xF0\x9F\x8E\xAE")},
      {"low", std::int32_t{-2147483647 - 1}},
      {"high", std::int32_t{2147483647}},
      {"zero", std::int32_t{0}},
      {"whole", 5.0},
      {"tiny", 1e-7},
      {"huge", 1e+21},
      {"half", -0.5},
      {"none", Null{}},
      {"when", Timestamp(std::chrono::microseconds(-1'234'567))},
      {"stamp", ServerTimestamp{}},
      {"ad\u00e7 \"q\"", std::string()},
  };
  EXPECT_EQ(renderFields(fields), toJson(fields).dump());
  EXPECT_EQ(renderFields({}), toJson(Fields{}).dump());
  std::string why;
  const auto read = readFields(Json::parse(renderFields(fields)), why);
  ASSERT_TRUE(read) << why;
  EXPECT_EQ(*read, fields);
}

}  // namespace
}  // namespace platform::wire
