#include "hub/config.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "hub/decimal.h"

namespace hub {
namespace {

// 8-4-4-4-12 hexadecimal digits joined by hyphens.
bool isGuid(const std::string& text) {
  static constexpr std::size_t kGroups[] = {8, 4, 4, 4, 12};
  std::size_t at = 0;
  for (std::size_t group = 0; group < std::size(kGroups); ++group) {
    if (group > 0) {
      if (at >= text.size() || text[at] != '-') return false;
      ++at;
    }
    for (std::size_t digit = 0; digit < kGroups[group]; ++digit, ++at) {
      if (at >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[at]))) return false;
    }
  }
  return at == text.size();
}

// The app runs on its compiled-in defaults when nothing else is configured, so they must already
// have the form each setting is defined with.
TEST(ConfigDefaults, EachSettingHasTheFormItIsDefinedWith) {
  const Config defaults;
  EXPECT_EQ(defaults.signUpEventToken.size(), 6u);
  EXPECT_EQ(defaults.signInEventToken.size(), 6u);
  EXPECT_TRUE(isGuid(defaults.pushAppId)) << defaults.pushAppId;
  EXPECT_TRUE(parseDecimal(defaults.appVersion).has_value()) << defaults.appVersion;
  EXPECT_NE(defaults.testAccountEmail.find('@'), std::string::npos);
}

}  // namespace
}  // namespace hub
