#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config_loader.h"

namespace replay_tests {
namespace {

// A stored run plays alone: in a window, headless or into a screenshot, with nothing else to play.
TEST(ReplayCommandLineTest, AStoredRunPlaysAloneAndAScreenshotOfItNeedsNoScene) {
  std::string error;
  auto line = app::parseCommandLine({"--replay", "best.replay", "--screenshot", "end.png"}, error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(line->replay, "best.replay");
  EXPECT_EQ(line->screenshot, "end.png");

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--replay", "r", "--bot", "lanedash", "--seconds", "5"},
        std::vector<std::string>{"--replay", "r", "--script", "s.txt"},
        std::vector<std::string>{"--replay", "r", "--scene", "Main"}}) {
    error.clear();
    EXPECT_FALSE(app::parseCommandLine(args, error)) << args[2];
    EXPECT_NE(error.find("--replay"), std::string::npos) << error;
  }
}

// A bot's run is written only from a headless bot run, with nothing else to play.
TEST(ReplayCommandLineTest, ARecordIsTheRunOfAHeadlessBot) {
  std::string error;
  auto line =
      app::parseCommandLine({"--headless", "--bot", "skyhoop", "--seconds", "60", "--record", "r"}, error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(line->record, "r");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bot", "skyhoop", "--seconds", "5", "--record", "r"},
        std::vector<std::string>{"--headless", "--frames", "5", "--record", "r"},
        std::vector<std::string>{"--headless", "--bot", "skyhoop", "--seconds", "5", "--script", "s",
                                 "--record", "r"},
        std::vector<std::string>{"--replay", "x", "--headless", "--record", "r"}}) {
    error.clear();
    EXPECT_FALSE(app::parseCommandLine(args, error)) << args[0] << " " << args[1];
    EXPECT_NE(error.find("--re"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace replay_tests
