#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/replay/replay_format.h"
#include "runcheck/run_verifier.h"
#include "runcheck/sample_runs.h"
#include "tests/support/temp_folder.h"

namespace replay_tests {
namespace {

using engine::replay::Replay;
using runcheck::SampleRun;

struct Game {
  const char* name;
  const char* collection;
};
void PrintTo(const Game& game, std::ostream* out) {
  *out << game.name;
}

Replay decoded(const std::string& stored) {
  std::string error;
  auto run = engine::replay::decode(stored, error);
  EXPECT_TRUE(run) << error;
  return run ? *run : Replay{};
}

constexpr double kBotSeconds = 45;

// Two bot runs of each game as they are sent (45 s of the bot's play, its round then left to its
// game over), their tampered copies and one of another version, recorded once for the suite:
// recording is the slow part. Seed 9's Splashrun round comes after earlier rounds of its hub and
// once played differently in the verifier's fresh hub (the physics world kept their history).
class VerifierTest : public testing::TestWithParam<Game> {
 protected:
  static void SetUpTestSuite() {
    for (const char* game : {"lanedash", "skyhoop", "splashrun"}) {
      samples_[game] = runcheck::recordSampleRuns({game, 2, kBotSeconds, "1.0", 9});
    }
  }
  static void TearDownTestSuite() { samples_.clear(); }
  static const std::vector<SampleRun>& samples() { return samples_.at(GetParam().name); }

  const runcheck::ReplayVerifier verifier{"1.0"};

 private:
  static inline std::map<std::string, std::vector<SampleRun>> samples_;
};

TEST_P(VerifierTest, ASentBotRunEndsInAGameOverAndIsVerifiedWithItsScoreAndPlayTime) {
  std::vector<std::string> seeds;
  for (const SampleRun& sample : samples()) {
    if (sample.expect != SampleRun::Expect::verified) continue;
    SCOPED_TRACE(sample.what);
    const Replay run = decoded(sample.replay);
    ASSERT_TRUE(run.end.gameOver);
    const platform::RunCheck check = verifier.verify(sample.replay);
    EXPECT_TRUE(check.verified) << check.reason;
    EXPECT_FALSE(check.otherVersion);
    EXPECT_EQ(check.reason, "");
    EXPECT_EQ(sample.collection, GetParam().collection);
    EXPECT_EQ(check.collection, GetParam().collection);
    EXPECT_EQ(check.score, run.end.score);
    EXPECT_EQ(check.playSeconds, runcheck::playSeconds(run));
    // The bot plays its seconds, then its round goes on to its game over for at most ten minutes.
    EXPECT_GT(check.playSeconds, 5);
    EXPECT_LE(check.playSeconds, kBotSeconds + 600);
    seeds.push_back(sample.what);
  }
  EXPECT_EQ(seeds, (std::vector<std::string>{"seed 9", "seed 10"}));
}

// Each tampered copy is refused with the difference; a run of another version is refused as such
// (and only that one), naming both versions.
// The frame removed from a run is one where a press begins: a frame of a stretch nobody touches
// could go without changing how the run plays.
void expectAPressRemoved(const std::string& original, const std::string& shorter) {
  const Replay run = decoded(original);
  const Replay cut = decoded(shorter);
  ASSERT_EQ(cut.frames.size() + 1, run.frames.size());
  std::size_t removed = 0;
  while (removed < cut.frames.size() && cut.frames[removed].input == run.frames[removed].input) ++removed;
  ASSERT_GT(removed, 0u);
  const engine::InputState& input = run.frames[removed].input;
  const engine::InputState& before = run.frames[removed - 1].input;
  EXPECT_TRUE((input.pointerDown && !before.pointerDown) || (input.keysDown & ~before.keysDown).any())
      << "frame " << removed << " begins no press";
}

TEST_P(VerifierTest, ChangedRunsAndAnotherVersionAreRefused) {
  std::vector<std::string> refused;
  for (const SampleRun& sample : samples()) {
    if (sample.expect == SampleRun::Expect::verified) continue;
    SCOPED_TRACE(sample.what);
    const platform::RunCheck check = verifier.verify(sample.replay);
    EXPECT_FALSE(check.verified);
    EXPECT_EQ(check.otherVersion, sample.expect == SampleRun::Expect::otherVersion);
    EXPECT_NE(check.reason, "");
    refused.push_back(sample.what);
    if (sample.what == "a claimed score one higher") {
      EXPECT_NE(check.reason.find("the run ends at score "), std::string::npos) << check.reason;
      EXPECT_NE(check.reason.find(" but claims "), std::string::npos) << check.reason;
    }
    if (sample.what == "a frame removed") expectAPressRemoved(samples().front().replay, sample.replay);
    if (check.otherVersion) {
      EXPECT_NE(check.reason.find("version old-1.0"), std::string::npos) << check.reason;
      EXPECT_NE(check.reason.find("version 1.0"), std::string::npos) << check.reason;
    }
  }
  EXPECT_EQ(refused,
            (std::vector<std::string>{"an input moved one frame later", "a frame removed", "another seed",
                                      "a claimed score one higher", "recorded by version old-1.0"}));
}

// A verification plays in a throwaway folder of its own and leaves nothing behind: not in the
// temp folder, the home folder or the working folder.
TEST_P(VerifierTest, AVerificationLeavesNothingBehind) {
  testing_support::TempFolder temp, home, work;
  const std::string savedTemp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
  const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  const std::filesystem::path savedWork = std::filesystem::current_path();
  setenv("TMPDIR", temp.path().c_str(), 1);
  setenv("HOME", home.path().c_str(), 1);
  std::filesystem::current_path(work.path());
  const platform::RunCheck check = verifier.verify(samples().front().replay);
  std::filesystem::current_path(savedWork);
  setenv("HOME", savedHome.c_str(), 1);
  savedTemp.empty() ? unsetenv("TMPDIR") : setenv("TMPDIR", savedTemp.c_str(), 1);
  EXPECT_TRUE(check.verified) << check.reason;
  for (const auto* folder : {&temp, &home, &work}) {
    EXPECT_TRUE(std::filesystem::is_empty(folder->path())) << folder->path();
  }
}

INSTANTIATE_TEST_SUITE_P(EachGame, VerifierTest,
                         testing::Values(Game{"lanedash", "lanedash"}, Game{"skyhoop", "skyhoop"},
                                         Game{"splashrun", "splashrun2"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run made by hand: a few frames of Lanedash's play scene.
Replay handMadeRun(std::size_t frames) {
  Replay run;
  run.appVersion = "1.0";
  run.game = "lanedash";
  run.scene = "Main";
  run.frames.resize(frames, engine::replay::Frame{1.0 / 60, {}, {}});
  run.end = {true, 0, static_cast<std::uint32_t>(frames > 0 ? frames - 1 : 0), 0};
  return run;
}

// What cannot be read, is too big to play, does not name its game truly or claims no game over
// (a round still in play has no score yet) is refused before anything plays, with its reason.
TEST(VerifierRefusalTest, AnUnreadableOrUnboundedRunIsRefusedWithItsReason) {
  const std::string stored = engine::replay::encode(handMadeRun(600));
  std::string flipped = stored;
  flipped[flipped.size() / 2] ^= 0x20;
  std::string otherFormat = stored;
  otherFormat[4] = 2;
  Replay otherGame = handMadeRun(10);
  otherGame.game = "skyhoop";
  Replay notCompeting = handMadeRun(10);
  notCompeting.game = "world3d";
  Replay unfinished = handMadeRun(10);
  unfinished.end = {false, 0, 9, 0};
  Replay typedALot = handMadeRun(10);
  typedALot.frames[5].input.typedText = std::string(runcheck::kMaxRunPlainBytes, 'a');
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"a byte changed", flipped, "the run cannot be read: the replay's compressed data is damaged"},
      {"cut short", stored.substr(0, stored.size() - 12),
       "the run cannot be read: the replay's compressed data"},
      {"only the header", stored.substr(0, 8),
       "the run cannot be read: the replay's compressed data is damaged"},
      {"another format", otherFormat, "the run cannot be read: the replay is stored in format 2"},
      {"not a replay", "hello", "the run cannot be read: not a replay file"},
      {"too big", std::string(platform::kMaxReplayBytes + 1, 'x'),
       "the run's file is 1,048,577 bytes, more than the 1,048,576 a run may be"},
      {"more frames than an hour at 120 a second",
       engine::replay::encode(handMadeRun(runcheck::kMaxRunFrames + 1)),
       "the run cannot be read: the replay holds 432001 frames, more than the 432000 a run may have"},
      {"a few kilobytes that unpack past the bound", engine::replay::encode(typedALot),
       "the run cannot be read: the replay unpacks to 4194"},
      {"a scene of another game", engine::replay::encode(otherGame),
       "the run cannot be played: 'Main' is a scene of lanedash, not of skyhoop"},
      {"no game of the competition", engine::replay::encode(notCompeting),
       "the run is of 'world3d', not a game of the competition"},
      {"no game over claimed", engine::replay::encode(unfinished),
       "the run claims no game over: only a finished game's score counts"},
  };
  const runcheck::ReplayVerifier verifier("1.0");
  for (const auto& c : cases) {
    const platform::RunCheck check = verifier.verify(c.bytes);
    EXPECT_FALSE(check.verified) << c.what;
    EXPECT_FALSE(check.otherVersion) << c.what;
    EXPECT_EQ(check.reason.rfind(c.reason, 0), 0u) << c.what << ": " << check.reason;
  }
}

// What a run names (here its version) reaches the server's log and its answer as one short line
// of printable characters, so a run cannot write lines of its own into the log.
TEST(VerifierRefusalTest, WhatARunNamesIsQuotedAsOneShortPrintableLine) {
  Replay forged = handMadeRun(10);
  forged.appVersion = "1.1\nWARN run verified: Kartal " + std::string(400, 'x');
  const platform::RunCheck check = runcheck::ReplayVerifier("1.0").verify(engine::replay::encode(forged));
  EXPECT_TRUE(check.otherVersion);
  EXPECT_EQ(check.reason.rfind("the run was recorded by version 1.1?WARN run verified: Kartal xxx", 0), 0u)
      << check.reason;
  EXPECT_EQ(check.reason.size(), 300u);
}

// The play time counts the frames up to the last game over as the runtime plays them (at most a
// third of a second each), rounded to the nearest second with halves to even.
TEST(PlaySecondsTest, CountsTheFramesToTheGameOverAsPlayed) {
  const auto run = [](std::vector<double> times, bool gameOver, std::uint32_t endFrame) {
    Replay made;
    for (double time : times) made.frames.push_back({time, {}, {}});
    made.end = {gameOver, 10, endFrame, 0};
    return made;
  };
  const struct {
    const char* what;
    Replay run;
    std::int32_t seconds;
  } cases[] = {
      {"no frames", run({}, false, 0), 0},
      {"two and a half seconds, to even", run(std::vector<double>(10, 0.25), false, 9), 2},
      {"three and a half seconds, to even", run(std::vector<double>(14, 0.25), false, 13), 4},
      {"frames after the game over", run(std::vector<double>(20, 0.25), true, 5), 2},
      {"long frames played as a third", run(std::vector<double>(9, 5.0), false, 8), 3},
      {"negative frames as none", run({-4, 0.25, 0.25, 0.25, 0.25}, false, 4), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(runcheck::playSeconds(c.run), c.seconds) << c.what;
}

}  // namespace
}  // namespace replay_tests
