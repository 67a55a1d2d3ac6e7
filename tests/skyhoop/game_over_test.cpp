#include <gtest/gtest.h>

#include "engine/ui/ui_rect.h"
#include "platform/cloud/value.h"
#include "skyhoop/ad_controller.h"
#include "tests/skyhoop/skyhoop_fixture.h"

namespace skyhoop {
namespace {

using test::FreshProcess;
using test::SkyhoopProcess;

// Runs the ball into the ground and waits for the game-over panel.
void crash(SkyhoopProcess& p, BallMove& ball) {
  // The round has to be running, since the frames that follow must advance game time for the
  // ground to be hit.
  ball.transform().setPosition({ball.transform().position().x, -5.5f, 0});
  p.harness.frames(6);
  ASSERT_TRUE(ball.dead);
  ASSERT_TRUE(p.shown("AdScreen"));
}

TEST(GameOverTest, ThreeContinuesCountDownAndTheLastOneOffersTheTripledScore) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  BallMove& ball = p.startRound();
  crash(p, ball);
  EXPECT_EQ(p.labelOn("ContinueButton"), "3/3");
  for (const char* left : {"2/3", "1/3", "0/3"}) {
    // The first pass uses the crash above; later passes begin with a revived ball and need a new
    // one.
    if (!ball.dead) crash(p, ball);
    EXPECT_FALSE(p.shown("MultiplyButton"));
    ASSERT_TRUE(p.harness.press("ContinueButton"));
    // The count drops at the press, before the video's outcome is known.
    EXPECT_EQ(p.labelOn("ContinueButton"), left);
    // The last video is closed early: the continue is spent all the same.
    const bool last = std::string(left) == "0/3";
    ASSERT_TRUE(p.ads.endRewarded(last ? platform::AdOutcome::ClosedEarly : platform::AdOutcome::Finished));
    p.harness.frames(1);
    if (last) break;
    EXPECT_FALSE(ball.dead);
    EXPECT_FALSE(p.shown("AdScreen"));
    EXPECT_FLOAT_EQ(ball.transform().position().y, AdController::kReviveHeight);
    EXPECT_FALSE(p.ads.bannerVisible());
    p.harness.frames(30);
    EXPECT_FALSE(ball.started) << "after a continue the world waits for a tap";
    EXPECT_EQ(p.runtime.timeScale(), 0);
    p.tapAway();
    EXPECT_TRUE(ball.started);
    p.harness.frames(10);  // away from the ground before the next crash
  }
  EXPECT_TRUE(ball.dead) << "an unwatched video gives nothing back";
  EXPECT_FALSE(p.button("ContinueButton")->interactable);
  EXPECT_TRUE(p.shown("MultiplyButton"));
  p.button("ContinueButton")->interactable = true;  // even if it could be pressed again
  p.button("ContinueButton")->click();
  EXPECT_EQ(p.ads.rewardedOnScreen(), 0u) << "no continue left: no video";
}

// A player flapping away taps where the continue button comes up: the taps that land on it in the
// first moment after the crash spend nothing; a tap once it has settled spends one continue.
TEST(GameOverTest, TapsMeantForTheBallSpendNoContinueWhenThePanelComesUpUnderThem) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  BallMove& ball = p.startRound();
  // A tap every 0.1 s: at the ball, then where the continue button has come up.
  auto tapAt = [&](engine::Vec2 at) {
    p.harness.tap(at);
    p.harness.frames(4);
  };
  for (int i = 0; i < 5; ++i) tapAt({540, 1150});
  ball.transform().setPosition({ball.transform().position().x, -5.5f, 0});
  for (int i = 0; i < 3 && !ball.dead; ++i) tapAt({540, 1150});
  ASSERT_TRUE(ball.dead);
  ASSERT_TRUE(p.shown("AdScreen"));
  const engine::Vec2 onContinue = engine::screenRectOf(*p.runtime.find("ContinueButton")).center();
  for (int i = 0; i < 2; ++i) tapAt(onContinue);
  // The finger goes on tapping at the game's pace for seconds after the panel came up.
  for (int i = 0; i < 10; ++i) {
    p.harness.tap(onContinue);
    p.harness.seconds(0.35);
  }
  EXPECT_EQ(p.labelOn("ContinueButton"), "3/3") << "taps meant for the ball";
  EXPECT_EQ(p.ads.rewardedOnScreen(), 0u);
  p.harness.seconds(0.8);
  p.harness.tap(onContinue);
  EXPECT_EQ(p.labelOn("ContinueButton"), "2/3") << "a tap after the finger paused";
  EXPECT_EQ(p.ads.rewardedOnScreen(), 1u);
}

TEST(GameOverTest, EndingTheRoundKeepsOnlyABetterScoreAndSendsIt) {
  // A score is tripled only in the rows with `multiply`: 40 becomes 120 and beats 100, while 30
  // becomes 90 and does not. An equal score is neither stored nor sent.
  struct Case {
    const char* name;
    int score;
    int storedBest;  // -1: none
    bool multiply;
    int expectedBest;
    bool sent;
  };
  const Case cases[] = {
      {"tripled past the best", 40, 100, true, 120, true},
      {"equal to the best", 100, 100, false, 100, false},
      {"nothing against nothing", 0, -1, false, 0, false},
      {"a first score", 7, -1, false, 7, true},
      {"tripled but still lower", 30, 100, true, 100, false},
  };
  for (const Case& c : cases) {
    FreshProcess f;
    SkyhoopProcess& p = f.p;
    // Without a stored best the key stays unset, and 0 is then the score to beat: 7 is sent, 0 is
    // not.
    if (c.storedBest >= 0) f.store.setInt("Highscore", c.storedBest);
    p.signIn("ayse");
    p.addCloudWriter();
    BallMove& ball = p.startRound();
    // 120 frames are two seconds of play, which the sent gametime shows as 2; the few frames of
    // the crash add only 0.1 s.
    p.harness.frames(120);
    ball.score = c.score;
    crash(p, ball);
    // Taken just before the round is ended, so the difference later counts only what ending it
    // writes.
    const int writes = f.store.writesOf("Highscore");
    if (c.multiply) {
      // Three failed videos use up the continues and leave the ball dead, so the panel stays open
      // and the multiply button appears without another crash.
      for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(p.harness.press("ContinueButton"));
        ASSERT_TRUE(p.ads.endRewarded(platform::AdOutcome::Failed));
      }
      ASSERT_TRUE(p.harness.press("MultiplyButton"));
      ASSERT_TRUE(p.ads.endRewarded(platform::AdOutcome::Finished));
    } else {
      ASSERT_TRUE(p.harness.press("RestartButton"));
    }
    p.harness.frames(2);
    EXPECT_EQ(p.runtime.activeSceneName(), "Start") << c.name;
    EXPECT_EQ(f.store.getInt("Highscore"), c.expectedBest) << c.name;
    EXPECT_EQ(f.store.writesOf("Highscore"), writes + (c.sent ? 1 : 0)) << c.name;
    ASSERT_EQ(p.documents.writes().size(), c.sent ? 1u : 0u) << c.name;
    if (c.sent) {
      const auto& write = p.documents.writes()[0];
      EXPECT_EQ(write.collection, "skyhoop");
      EXPECT_EQ(write.id, "ayse");
      platform::Document sent{write.id, write.fields};
      EXPECT_EQ(platform::toText(*sent.find("score")), std::to_string(c.expectedBest)) << c.name;
      EXPECT_EQ(platform::toText(*sent.find("gametime")), "2") << c.name << ": the ball's play time";
    }
  }
}

TEST(GameOverTest, TheCardShowsThisRoundsScoreAndTheBestIncludingIt) {
  struct Case {
    int storedBest;
    int score;
    const char* best;
  };
  for (const Case& c : {Case{0, 1, "EN İYİ SKOR: 1"}, Case{20, 7, "EN İYİ SKOR: 20"}}) {
    SCOPED_TRACE(c.score);
    FreshProcess f;
    SkyhoopProcess& p = f.p;
    f.store.setInt("Highscore", c.storedBest);
    BallMove& ball = p.startRound();
    ball.score = c.score;
    crash(p, ball);
    EXPECT_EQ(p.labelOn("RoundScoreText"), std::to_string(c.score));
    EXPECT_EQ(p.labelOn("BestText"), c.best);
    // A continue and a second crash with more points: the card follows the round.
    ASSERT_TRUE(p.harness.press("ContinueButton"));
    ASSERT_TRUE(p.ads.endRewarded(platform::AdOutcome::Finished));
    p.harness.frames(1);
    p.tapAway();
    p.harness.frames(10);
    // The score is overwritten, not added to: the rows give 0 + 30 = 30 and 20 + 30 = 50, both
    // above the stored best, so both labels must show the same number.
    ball.score = c.storedBest + 30;
    crash(p, ball);
    EXPECT_EQ(p.labelOn("RoundScoreText"), std::to_string(c.storedBest + 30));
    EXPECT_EQ(p.labelOn("BestText"), "EN İYİ SKOR: " + std::to_string(c.storedBest + 30));
  }
}

TEST(GameOverTest, TheSocialPageComesFromTheConfiguration) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  BallMove& ball = p.startRound();
  crash(p, ball);
  ASSERT_TRUE(p.harness.press("InstagramButton"));
  ASSERT_EQ(p.device.openedUrls().size(), 1u);
  EXPECT_NE(p.device.openedUrls()[0].find("social"), std::string::npos);
}

}  // namespace
}  // namespace skyhoop
