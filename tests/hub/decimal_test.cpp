#include "hub/decimal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace hub {
namespace {

// The published version and the app's own version are compared as these numbers.
TEST(ParseDecimal, TakesPlainDecimalNumbersOnly) {
  const std::pair<std::string, std::optional<float>> cases[] = {
      {"1.4", 1.4f},          {"2", 2.0f},
      {"-0.5", -0.5f},        {"+1.5", 1.5f},
      {".5", 0.5f},           {"5.", 5.0f},
      {"", std::nullopt},     {"1.4.2", std::nullopt},
      {"1e3", std::nullopt},  {" 1.4", std::nullopt},
      {"1.4 ", std::nullopt}, {"1,4", std::nullopt},
      {"+", std::nullopt},    {".", std::nullopt},
      {"+-1", std::nullopt},  {"0x1", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(parseDecimal(text), expected) << "'" << text << "'";
  }
}

// The end time's year, month, day and hour are read with this.
TEST(ParseInteger, TakesAnOptionalSignAndDigitsOnly) {
  const std::pair<std::string, std::optional<int>> cases[] = {
      {"2027", 2027},
      {"-3", -3},
      {"+9", 9},
      {"007", 7},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"3.0", std::nullopt},
      {" 3", std::nullopt},
      {"3 ", std::nullopt},
      {"+-3", std::nullopt},
      {"++3", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(parseInteger(text), expected) << "'" << text << "'";
  }
}

}  // namespace
}  // namespace hub
