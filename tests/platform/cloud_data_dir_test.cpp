/*
 * Checks how the data folder is chosen from two paths passed in as arguments, either of which may
 * be null, so the test leaves the environment alone.
 */
#include <gtest/gtest.h>

#include "platform/data_dir.h"

namespace platform {
namespace {

TEST(DataDir, FollowsTheXdgRulesWithAFallback) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/data", "/home/ada", "/data/arcadehub"},
      {nullptr, "/home/ada", "/home/ada/.local/share/arcadehub"},
      {"", "/home/ada", "/home/ada/.local/share/arcadehub"},
      {"relative/dir", "/home/ada", "/home/ada/.local/share/arcadehub"},  // not absolute: ignored
      {nullptr, nullptr, "arcadehub-data"},
  };
  for (const auto& c : cases) {
    // A null xdg cannot be streamed as text, so the message names it as unset.
    EXPECT_EQ(dataDirFrom(c.xdg, c.home), std::filesystem::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
}  // namespace platform
