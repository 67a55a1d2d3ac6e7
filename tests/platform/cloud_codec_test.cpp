#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cloud/document_codec.h"

namespace platform {
namespace {

// Every kind of value, with the texts that need care (quotes, escapes, letters beyond ASCII,
// control characters), comes back as it went in.
TEST(DocumentCodecTest, EveryValueComesBackAsWritten) {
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

TEST(DocumentCodecTest, DamagedPackedBodiesAreRefused) {
  const std::string packed = encodeFields({{"nickname", std::string("Ada")}, {"score", std::int32_t{70000}}});
  EXPECT_FALSE(decodeFields(packed.substr(0, packed.size() - 1)).has_value()) << "cut short";
  EXPECT_FALSE(decodeFields(packed + "x").has_value()) << "trailing bytes";
  EXPECT_FALSE(decodeFields("").has_value());
  EXPECT_FALSE(decodeFields(std::string("\x91\x01", 2)).has_value()) << "an array, not an object";
}

// Bodies an earlier version wrote as JSON text.
TEST(DocumentCodecTest, JsonBodiesThatCouldNotHaveBeenWrittenAreRefused) {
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
  const auto decoded = decodeFields(
      " { \"a\" : \"\\u00c7\\n\" ,\n\"b\":\t-12 , \"c\" : { \"timestamp\" : 7 } } ", BodyFormat::Json);
  ASSERT_TRUE(decoded.has_value());
  const Fields expected = {
      {"a", std::string("Ç\n")}, {"b", std::int32_t{-12}}, {"c", Timestamp(std::chrono::microseconds(7))}};
  EXPECT_EQ(*decoded, expected);
}

}  // namespace
}  // namespace platform
