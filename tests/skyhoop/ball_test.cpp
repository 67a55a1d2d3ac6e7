/*
 * Plays rounds frame by frame in a simulated process to pin down how the ball starts, pauses,
 * flaps, speeds up, collides, scores and is dressed. Each case gets its own process, so no score,
 * timer or stored look carries over to the next. A round opens with time stopped until a tap:
 * tests of that wait use openRound, those that need a moving ball use startRound. Power-ups are
 * mostly switched on by writing their flag and timer directly, and collisions are staged by
 * placing a tagged piece just ahead of the ball.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics2d/collider2d.h"
#include "engine/render/animator.h"
#include "engine/render/sprite_bounds.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"
#include "skyhoop/looks.h"
#include "skyhoop/prefab_spawner.h"
#include "tests/skyhoop/skyhoop_fixture.h"

namespace skyhoop {
namespace {

using test::FreshProcess;
using test::SkyhoopProcess;
// The game time one harness frame takes at time scale 1, used to turn speeds into distances.
constexpr double kFrame = 1.0 / 60;

float ballX(SkyhoopProcess& p) {
  return p.ball()->transform().position().x;
}

// Something for the ball to run into, just ahead of it at its height.
engine::Object& placeAhead(SkyhoopProcess& p, const char* tag, bool trigger, float ahead = 0.9f) {
  engine::Object& thing = p.runtime.createObject(std::string(tag) + "Piece");
  thing.setTag(tag);
  const engine::Vec3 at = p.ball()->transform().position();
  // With the default 0.9 and a box 0.4 wide, the near edge is 0.7 ahead of the ball's centre. At
  // the base speed of 6 the ball covers 0.1 a frame, so it gets there within 7 frames.
  thing.transform().localPosition = {at.x + ahead, at.y, 0};
  auto& box = thing.add<engine::BoxCollider2D>();
  box.size = {0.4f, 0.4f};
  box.isTrigger = trigger;
  return thing;
}

TEST(BallTest, OnlyATapAwayFromTheControlsStartsTheRoundAndItFlapsToo) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  BallMove& ball = p.openRound();
  p.harness.frames(60);
  EXPECT_EQ(p.runtime.timeScale(), 0) << "the world waits for the first tap";
  EXPECT_EQ(ball.gameTimer, 0);
  EXPECT_TRUE(p.shown("StartMenu"));

  const engine::Vec2 pauseButton = engine::screenRectOf(*p.runtime.find("PauseButton")).center();
  p.harness.tap(pauseButton);
  EXPECT_FALSE(ball.started) << "a tap on a control never starts a round";
  EXPECT_EQ(p.runtime.timeScale(), 0);

  // Taken while time still stands, so any rise seen three frames after the tap comes from the
  // flap.
  const float height = ball.transform().position().y;
  p.tapAway();
  p.harness.frames(3);
  EXPECT_TRUE(ball.started);
  EXPECT_EQ(p.runtime.timeScale(), 1);
  EXPECT_FALSE(p.shown("StartMenu"));
  EXPECT_GT(ball.transform().position().y, height) << "the starting tap flaps";
  EXPECT_EQ(ball.wing->get<engine::Animator>()->currentState(), "Flap");
  EXPECT_EQ(ball.sources[0]->clip, ball.wingSounds[0]);

  // Once the round runs, a tap on a control flaps as well (here it also pauses).
  const int flaps = ball.sources[0]->timesPlayed();
  p.harness.tap(pauseButton);
  EXPECT_EQ(ball.sources[0]->timesPlayed(), flaps + 1);
  EXPECT_EQ(p.runtime.timeScale(), 0);
}

TEST(BallTest, ThePauseStopsTheClockAndAnyTapResumesWithAFlap) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  BallMove& ball = p.startRound();
  p.harness.frames(30);
  ASSERT_TRUE(p.harness.press("PauseButton"));
  // One frame lets the pause settle before the values are taken. After that they are compared
  // exactly, since nothing may move at all.
  p.harness.frames(1);
  const float timer = ball.gameTimer;
  const float x = ballX(p);
  p.harness.frames(60);
  EXPECT_EQ(p.runtime.timeScale(), 0);
  EXPECT_TRUE(p.shown("StartMenu"));
  EXPECT_EQ(ball.gameTimer, timer);
  EXPECT_EQ(ballX(p), x);

  const int flaps = ball.sources[0]->timesPlayed();
  // The tap lands away from the pause button, so resuming does not depend on hitting a control.
  p.tapAway();
  EXPECT_EQ(p.runtime.timeScale(), 1);
  EXPECT_FALSE(p.shown("StartMenu"));
  EXPECT_EQ(ball.sources[0]->timesPlayed(), flaps + 1);
}

// At a keyboard, Escape and P pause and resume; the resume does not flap.
TEST(BallTest, EscapeAndPPauseAndResumeARunningRoundOnly) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  BallMove& ball = p.openRound();
  p.harness.pressKey(engine::Key::P);
  EXPECT_FALSE(ball.started) << "a key does not start the round";
  p.tapAway();
  // Read after the tap that starts the round, because that one flaps. The four key presses below
  // must leave the count as it is.
  const int flaps = ball.sources[0]->timesPlayed();
  for (engine::Key key : {engine::Key::Escape, engine::Key::P}) {
    // The same key does both: the first press pauses, the second resumes.
    p.harness.pressKey(key);
    EXPECT_EQ(p.runtime.timeScale(), 0);
    EXPECT_TRUE(p.shown("StartMenu"));
    p.harness.pressKey(key);
    EXPECT_EQ(p.runtime.timeScale(), 1);
    EXPECT_FALSE(p.shown("StartMenu"));
  }
  EXPECT_EQ(ball.sources[0]->timesPlayed(), flaps);

  // At 0.3 the box begins only 0.1 ahead of the ball's centre, so the crash comes almost at once.
  placeAhead(p, "Ground", false, 0.3f);
  p.harness.frames(20);
  ASSERT_TRUE(ball.dead);
  p.harness.pressKey(engine::Key::P);
  EXPECT_TRUE(p.shown("AdScreen"));
  EXPECT_FALSE(p.shown("StartMenu")) << "behind the game-over panel the keys do nothing";
}

TEST(BallTest, EachPowerUpRunsTheBallFasterAndBothAddUp) {
  struct Case {
    bool shield, gem;
    float speed;
    int flapSound;
  };
  // A power-up replaces the base run of 6 rather than adding to it: one gives 8, both give 8 + 8 =
  // 16. Over 30 frames, half a second, the ball therefore covers 3, 4, 4 and 8 units. The flap
  // sound's index is the number of power-ups running.
  for (const Case c : {Case{false, false, 6, 0}, Case{true, false, 8, 1}, Case{false, true, 8, 1},
                       Case{true, true, 16, 2}}) {
    FreshProcess f;
    SkyhoopProcess& p = f.p;
    BallMove& ball = p.startRound();
    ball.bonus = c.shield;
    // Ten seconds outlast the case, so no power-up ends during the measurement.
    ball.bonusTimer = c.shield ? 10 : 0;
    ball.gemBonus = c.gem;
    ball.gemBonusTimer = c.gem ? 10 : 0;
    const float start = ballX(p);
    p.harness.frames(30);
    EXPECT_NEAR(ballX(p) - start, c.speed * 0.5f, 1e-3) << c.shield << c.gem;
    p.tapAway();
    EXPECT_EQ(ball.sources[0]->clip, ball.wingSounds[static_cast<std::size_t>(c.flapSound)]);
  }
}

TEST(BallTest, APowerUpStillRunsInTheFrameItEndsAndTheBaseRunJoinsIt) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  BallMove& ball = p.startRound();
  ball.bonus = true;
  // Half a frame is left, so the timer runs out within the very next frame.
  ball.bonusTimer = static_cast<float>(kFrame / 2);
  float x = ballX(p);
  p.harness.frames(1);
  EXPECT_FALSE(ball.bonus);
  // In its last frame the power-up still moves the ball at 8 and, its flag now cleared, the base
  // run adds 6: 14 / 60, about 0.233 units. The frame after has the base run alone, 6 / 60 = 0.1.
  EXPECT_NEAR(ballX(p) - x, (8 + 6) * kFrame, 1e-4);
  EXPECT_FALSE(p.shown("ShieldTimer"));
  x = ballX(p);
  p.harness.frames(1);
  EXPECT_NEAR(ballX(p) - x, 6 * kFrame, 1e-4);
}

TEST(BallTest, TheShieldSmashesObstaclesButNeverSavesTheBallFromTheGround) {
  struct Case {
    const char* tag;
    bool shield;
    bool crashes;
    int points;
  };
  // Only a shielded hit on an obstacle is survived, and it earns 50 points. The shield changes
  // nothing about the ground.
  for (const Case c : {Case{"Obstacle", true, false, 50}, Case{"Obstacle", false, true, 0},
                       Case{"Ground", true, true, 0}, Case{"Ground", false, true, 0}}) {
    FreshProcess f;
    SkyhoopProcess& p = f.p;
    BallMove& ball = p.startRound();
    ball.bonus = c.shield;
    ball.bonusTimer = c.shield ? 10 : 0;
    // Held as a Ref because the piece may be destroyed during the frames below; the Ref then tests
    // false, where a plain pointer would dangle.
    engine::Ref<engine::Object> hit = placeAhead(p, c.tag, false);
    // At 6 units a second this is 2 units of flight, well past the piece, and more with the
    // shield's 8.
    p.harness.frames(20);
    const std::string what = std::string(c.tag) + (c.shield ? " shielded" : "");
    EXPECT_EQ(ball.dead, c.crashes) << what;
    EXPECT_EQ(ball.started, !c.crashes) << what;
    EXPECT_EQ(p.shown("AdScreen"), c.crashes) << what;
    EXPECT_EQ(ball.score, c.points) << what;
    EXPECT_EQ(static_cast<bool>(hit), std::string(c.tag) == "Ground")
        << what << ": an obstacle is always removed";
    EXPECT_EQ(p.shown("SmashEffect"), !c.crashes) << what;
    // The third source plays the hits: sound 0 for a crash, sound 1 for a smashed obstacle.
    EXPECT_EQ(ball.sources[2]->clip, ball.hitSounds[c.crashes ? 0 : 1]) << what;
    EXPECT_EQ(p.ads.bannerVisible(), c.crashes) << what;
    EXPECT_EQ(p.device.feedback().size(), c.crashes ? 1u : 0u) << what;
    // A crash has to stop the clock as well as the ball, so the timer is compared across another
    // half second of frames.
    if (c.crashes) {
      const float timer = ball.gameTimer;
      p.harness.frames(30);
      EXPECT_EQ(p.runtime.timeScale(), 0) << what << ": the world freezes behind the panel";
      EXPECT_EQ(ball.gameTimer, timer);
    }
  }
}

TEST(BallTest, PickupsScoreAndSwitchThePowerUpsOn) {
  struct Case {
    const char* tag;
    bool gemRunning;
    int points;
    bool shield, gem;
  };
  // A coin is worth 1 point, or 3 while the gem power-up runs. A gem gives 20 whether or not one
  // is already running, and the shield pickup gives none.
  for (const Case c : {Case{"Coin", false, 1, false, false}, Case{"Coin", true, 3, false, true},
                       Case{"Bonus", false, 0, true, false}, Case{"GemBonus", false, 20, false, true},
                       Case{"GemBonus", true, 20, false, true}}) {
    FreshProcess f;
    SkyhoopProcess& p = f.p;
    BallMove& ball = p.startRound();
    ball.gemBonus = c.gemRunning;
    // One second is enough to last through the 12 frames, 0.2 seconds, so the coin is still taken
    // under the gem.
    ball.gemBonusTimer = c.gemRunning ? 1 : 0;
    engine::Ref<engine::Object> pickup = placeAhead(p, c.tag, true, 0.5f);
    // Even at the base speed this is 1.2 units, past a pickup placed 0.5 ahead.
    p.harness.frames(12);
    EXPECT_FALSE(pickup) << c.tag << ": the pickup is taken";
    EXPECT_EQ(ball.score, c.points) << c.tag;
    EXPECT_EQ(ball.bonus, c.shield) << c.tag;
    EXPECT_EQ(ball.gemBonus, c.gem) << c.tag;
    EXPECT_EQ(p.shown("Shield"), c.shield) << c.tag;
    // A coin starts no power-up, so it has no timer or gauge to check.
    if (std::string(c.tag) != "Coin") {
      const float left = c.shield ? ball.bonusTimer : ball.gemBonusTimer;
      // At most 0.2 of the 5 seconds can have passed, leaving about 4.8. For the gem taken while
      // one was running this also shows that the old timer, at 1 second, was not simply left to
      // run down.
      EXPECT_GT(left, 4.7f) << c.tag << ": a pickup restarts its timer at 5 s";
      engine::Object* timer = p.runtime.find(c.shield ? "ShieldTimer" : "GemTimer");
      ASSERT_TRUE(timer) << c.tag;
      auto* gauge = timer->findChild(BallMove::kTimerGauge)->get<engine::Image>();
      EXPECT_NEAR(gauge->fillAmount, left / BallMove::kPowerUpSeconds, 1e-4)
          << c.tag << ": the gauge shows it";
      EXPECT_EQ(timer->getInChildren<engine::Slider>(true), nullptr) << "a timer, not something to drag";
    }
  }
}

TEST(BallTest, StoredLooksDressTheBallAndNumbersOutsideTheListsFallBackToTheFirst) {
  struct Case {
    int skin, wing, accessory;  // -1: not stored
    std::size_t shownSkin, shownWing, shownAccessory;
  };
  // Skins and wings are stored as their index in the list, accessories as one more than theirs: 3
  // shows entry 2 and 4 shows entry 3. A missing accessory, 0 and 99 all show entry 0. Skin 12 is
  // just past the last accepted case, 11, and -3 is really stored, since only -1 means that
  // nothing is.
  const Case cases[] = {
      {-1, -1, -1, 0, 0, 0}, {5, 2, 3, 5, 2, 2},
      {11, 3, 4, 11, 3, 3},  {12, 9, 0, 0, 0, 0},  // an edited store, or a number stored for another kind
      {-3, -1, 99, 0, 0, 0},
  };
  const auto skins = skinLooks(0.8f);
  const auto wings = wingLooks(0.72f);
  for (const Case& c : cases) {
    FreshProcess f;
    SkyhoopProcess& p = f.p;
    // Stored before the round opens, so that the ball finds the numbers when it is set up.
    if (c.skin != -1) f.store.setInt("Skin", c.skin);
    if (c.wing != -1) f.store.setInt("Wing", c.wing);
    if (c.accessory != -1) f.store.setInt("Accesories", c.accessory);
    BallMove& ball = p.openRound();
    const std::string what =
        std::to_string(c.skin) + "/" + std::to_string(c.wing) + "/" + std::to_string(c.accessory);
    EXPECT_EQ(ball.object().get<engine::SpriteRenderer>()->color, skins[c.shownSkin].color) << what;
    EXPECT_EQ(ball.wing->getInChildren<engine::SpriteRenderer>()->color, wings[c.shownWing].color) << what;
    const engine::Color look = wings[c.shownWing].color;
    // The far wing wears the same look, darkened: red, green and blue are multiplied by the shade
    // while alpha is kept, so it does not turn see-through.
    const float shade = ball.farWingShade;
    EXPECT_EQ(ball.wing2->get<engine::SpriteRenderer>()->color,
              (engine::Color{look.r * shade, look.g * shade, look.b * shade, look.a}))
        << what;
    // Exactly one accessory is active, so the others must be switched off as well as the chosen
    // one switched on.
    for (std::size_t i = 0; i < ball.accesories.size(); ++i)
      EXPECT_EQ(ball.accesories[i]->activeSelf(), i == c.shownAccessory) << what << " accessory entry " << i;
  }
}

// The wing in front of the ball is drawn over it; the far one is drawn behind it, so it shows
// only where it reaches out beside the ball: its middle stays clear of the widest skin through
// a glide and every phase of a flap.
TEST(BallTest, BothWingsShowThroughGlidesAndFlaps) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  BallMove& ball = p.startRound();
  const int ballOrder = ball.object().get<engine::SpriteRenderer>()->sortingOrder;
  // Half the longest side over all skins, so the clearance below holds whichever skin is worn.
  float ballReach = 0;
  for (const engine::Sprite& skin : ball.skins)
    ballReach = std::max({ballReach, skin.size.x / 2, skin.size.y / 2});
  const auto* nearWing = ball.wing->getInChildren<engine::SpriteRenderer>();
  const auto* farWing = ball.wing2->get<engine::SpriteRenderer>();
  ASSERT_TRUE(nearWing && farWing);
  EXPECT_GT(nearWing->sortingOrder, ballOrder);
  ASSERT_LT(farWing->sortingOrder, ballOrder);
  EXPECT_NE(farWing->color, nearWing->color) << "the far wing is shaded";

  float nearest = 1e9f, farthest = 0;
  for (int frame = 0; frame < 90; ++frame) {
    // Taps fall on frames 10, 40 and 70, leaving half a second between them for the wings to
    // finish a beat and glide.
    if (frame % 30 == 10) p.tapAway();  // a flap, then a glide
    p.harness.frames(1);
    const engine::Vec3 centre = ball.transform().position();
    // The middle of the sprite as drawn is what must stay visible, and it need not be where the
    // wing's transform stands.
    const engine::Vec2 wingMiddle = engine::spriteBounds(*farWing).center;
    const float distance = (wingMiddle - engine::Vec2{centre.x, centre.y}).length();
    nearest = std::min(nearest, distance);
    farthest = std::max(farthest, distance);
    EXPECT_GT(distance, ballReach + 0.1f) << "frame " << frame;
  }
  EXPECT_GT(farthest - nearest, 0.0f) << "the far wing beats";
}

TEST(BallTest, TheCourseWaitsForTheFirstTapAndRunsAheadOfTheBallWithinItsLead) {
  FreshProcess f;
  SkyhoopProcess& p = f.p;
  BallMove& ball = p.openRound();
  auto* spawner = ball.prefabSpawner->get<PrefabSpawner>();
  // Ten seconds' worth of frames, so a course that ignored the stopped time would have had ample
  // chance to begin.
  p.harness.frames(600);
  EXPECT_TRUE(ball.prefabSpawner->children().empty()) << "no piece before the first tap";
  p.tapAway();
  // With no gravity and the starting flap's speed cleared, the ball flies level without further
  // taps.
  ball.object().get<engine::Rigidbody2D>()->gravityScale = 0;
  ball.object().get<engine::Rigidbody2D>()->setVelocity({0, 0});
  ball.bonus = true;  // smashes through whatever comes
  for (int second = 0; second < 30; ++second) {
    // Renewed each second so that the shield never runs out on the way.
    ball.bonusTimer = 10;
    // Puts the ball back to mid-height but keeps its x: the shield would not save it from the
    // ground.
    ball.transform().setPosition({ball.transform().position().x, 0, 0});
    p.harness.frames(60);
    EXPECT_LT(spawner->cursorX() - ballX(p), spawner->maxLead + 2.01f) << "second " << second;
  }
  // A spawner that stopped early would also stay within its lead, so this proves the course went
  // on. The shielded ball runs at 8 or more, at least 240 units in the 30 seconds.
  EXPECT_GT(spawner->xAxis, 100) << "the course kept coming";
  EXPECT_LT(ball.prefabSpawner->children().size(), 30u) << "pieces behind are removed, none pile up ahead";
}

}  // namespace
}  // namespace skyhoop
