/*
 * Plays the character in a running game and checks how it turns and what touching blocks and
 * bonuses does to lives, score, vibration and the bonus notice. The fixture starts a game and
 * keeps references to its manager, the character's object and its movement component. Turning
 * tests hold controls or keys for a known time and compare angles. Contact tests place a
 * motionless block or bonus on one of the character's pieces, run a few frames and read the
 * results.
 */
#include "lanedash/character.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "engine/input.h"
#include "lanedash/blocks.h"
#include "lanedash/bonus.h"
#include "lanedash/character_movement.h"
#include "lanedash/hold_control.h"
#include "lanedash/obstacle.h"
#include "tests/lanedash/lanedash_fixture.h"

namespace lanedash {
namespace {

using test::LanedashProcess;

// The turn from `from` to `to` in degrees, in (-180, 180].
float turnBetween(float from, float to) {
  // The remainder keeps its sign and lies within one turn, so a single correction is enough. From
  // 350 to 10 it is -340, which becomes 20; exactly -180 becomes 180.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

class CharacterTest : public ::testing::Test {
 protected:
  // Relies on the order of the members below: the game starts first, then the body is taken from
  // its manager and the movement from the body.
  CharacterTest()
      : manager(p.startGame()), body(*manager.character.get()), movement(*body.get<CharacterMovement>()) {}

  float angle() const { return body.transform().angleZ(); }
  engine::Object& piece(int index) { return *body.child(index); }
  // A still copy of a template right on a piece of the character.
  engine::Object& onPiece(const engine::Template& what, int index) {
    // Uses the piece's position at this moment, so turn the character before calling this, not
    // after.
    engine::Object& made = p.runtime.instantiate(what, piece(index).transform().position());
    // With its own speed the copy would drift off the piece before the test has looked at it.
    if (auto* block = made.get<Obstacle>()) block->speed = 0;
    if (auto* bonus = made.get<Bonus>()) bonus->speed = 0;
    return made;
  }

  // Must stay the first member, because the references after it point into the game it runs.
  LanedashProcess p;
  GameManager_Lanedash& manager;
  engine::Object& body;
  CharacterMovement& movement;
};

TEST_F(CharacterTest, ControlsAndKeysTurnAndAddUp) {
  struct Case {
    const char* name;
    bool left, right, keyA, keyD;
    float degreesPerSecond;  // counter-clockwise positive
  };
  const Case cases[] = {
      {"left control", true, false, false, false, 250},
      {"right control", false, true, false, false, -250},
      {"key A", false, false, true, false, 250},
      {"key D", false, false, false, true, -250},
      {"left and right", true, true, false, false, 0},
      {"key A and key D", false, false, true, true, 0},
      {"left control and A", true, false, true, false, 500},
      {"right control and D", false, true, false, true, -500},
      {"left control and D", true, false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    movement.isRotatingLeft = c.left;
    movement.isRotatingRight = c.right;
    if (c.keyA) p.harness.keyDown(engine::Key::A);
    if (c.keyD) p.harness.keyDown(engine::Key::D);
    p.harness.frames(1);  // keys take effect in the next frame
    const float before = angle();
    p.harness.frames(12);
    // Twelve frames last 0.2 s, so 250 degrees per second give 50. Even the doubled rate gives
    // only 100, well under the half turn beyond which the shortest difference would be misread.
    EXPECT_NEAR(turnBetween(before, angle()), c.degreesPerSecond * 0.2f, 0.05f);
    // Lets go of everything, so that no control or key stays held into the next case.
    movement.leftButtonPointerUp();
    movement.rightButtonPointerUp();
    p.harness.keyUp(engine::Key::A);
    p.harness.keyUp(engine::Key::D);
    p.harness.frames(1);
  }
}

TEST_F(CharacterTest, HeldControlMakesAFullTurnIn144HundredthsOfASecondWithoutLimit) {
  engine::Harness steps(p.runtime, 0.02);
  const float start = angle();
  movement.leftButtonPointerDown();
  // 36 steps of 0.02 s at 250 degrees per second make 180. The sign is dropped because a rounding
  // error at half a turn can flip it.
  steps.frames(36);  // 0.72 s: half a turn
  EXPECT_NEAR(std::abs(turnBetween(start, angle())), 180, 0.05f);
  // Another 108 steps add 540 degrees, 720 in all, which brings the character back to its starting
  // angle.
  steps.frames(36 + 72);  // two full turns in all
  EXPECT_NEAR(turnBetween(start, angle()), 0, 0.05f);
}

TEST_F(CharacterTest, PressingTheScreenHalvesTurnsWhileHeld) {
  struct Case {
    const char* control;
    engine::Vec2 at;
    float sign;
  };
  // One point in the left half and one in the right half of the 1080 wide screen; the sign is the
  // direction of turn.
  const Case cases[] = {{"LeftButton", {270, 1130}, 1}, {"RightButton", {810, 1130}, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    p.harness.pointerDown(c.at);
    p.harness.frames(1);
    EXPECT_TRUE(p.runtime.find(c.control)->get<HoldControl>()->held());
    const float before = angle();
    p.harness.frames(12);
    EXPECT_NEAR(turnBetween(before, angle()), c.sign * 50, 0.05f);
    p.harness.pointerUp(c.at);
    p.harness.frames(1);
    EXPECT_FALSE(movement.isRotatingLeft);
    EXPECT_FALSE(movement.isRotatingRight);
    const float released = angle();
    p.harness.frames(12);
    EXPECT_FLOAT_EQ(angle(), released);
  }
}

struct HitCase {
  const char* name;
  int lives;
  int livesAfter;
  // True where the hit triggers the respawn, which removes the block and sets the angle to 90. In
  // the cases below that is the drop from two lives to one.
  bool respawned;
  bool gameOver;
};

// Lets GoogleTest print the case by name instead of as raw bytes. It is found through the
// argument's type, so keep it in the same namespace as HitCase.
void PrintTo(const HitCase& c, std::ostream* out) {
  *out << c.name;
}

class BlockHitTest : public CharacterTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(BlockHitTest, ABlockCostsOneLifeAndVibrates) {
  const HitCase& c = GetParam();
  manager.life = c.lives;
  // An angle other than the respawn's 90, so the check below can tell whether a respawn took
  // place. It comes before the block is placed because turning moves the pieces.
  body.transform().setAngleZ(20);
  engine::Ref<engine::Object> block(onPiece(bigBlockTemplates()[1], 0));
  p.harness.frames(2);
  EXPECT_EQ(manager.life, c.livesAfter);
  EXPECT_EQ(!block, c.respawned);  // only the respawn takes blocks away
  EXPECT_NEAR(angle(), c.respawned ? 90 : 20, 1e-3);
  // The life is already gone after the first two frames; the game-over state and its panel are
  // checked two frames later.
  p.harness.frames(2);
  EXPECT_EQ(manager.isPlaying, !c.gameOver);
  EXPECT_EQ(p.runtime.find("GameOverPanel") != nullptr, c.gameOver);
  if (!c.gameOver) {
    p.harness.seconds(1.5);
    EXPECT_EQ(p.device.feedback().size(), 14u);
    EXPECT_EQ(manager.life, c.livesAfter);  // a block that stays on a piece hits once
  } else {
    EXPECT_GE(p.device.feedback().size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Lives, BlockHitTest,
                         ::testing::Values(HitCase{"SingleLife", 1, 0, false, true},
                                           HitCase{"ExtraLife", 2, 1, true, false},
                                           HitCase{"TwoExtraLives", 3, 2, false, false}),
                         [](const ::testing::TestParamInfo<HitCase>& info) {
                           // Becomes part of the test's name, so it has to be unique and free of
                           // spaces.
                           return std::string(info.param.name);
                         });

// A block shape made of several areas (an L) laid with its corner on the first piece: two of
// its areas enter the piece at once, and it is still one block entering.
TEST_F(CharacterTest, ABlockOfSeveralAreasCostsOneLifePerEntry) {
  // Enough that two hits end at 2, short of the drop to one life that would respawn the character
  // and remove the block.
  manager.life = 4;
  engine::Object& piece0 = piece(0);
  // Starts far away from the character, so nothing touches while the shape takes its turn.
  engine::Ref<engine::Object> block(p.runtime.instantiate(bigBlockTemplates()[2], {20, 20, 0}));
  block->get<Obstacle>()->speed = 0;
  p.harness.frames(1);  // the shape takes its random turn
  auto putCornerOnPiece = [&] {
    const engine::Object& shape = *block->child(0);
    // The corner is given in the shape's own coordinates and converted after the random turn, so
    // the placement works for any angle. Subtracting the corner's offset from the block's origin
    // puts the corner on the piece: with an offset of (1, 0) the block goes one unit to the left
    // of it.
    const engine::Vec3 corner = shape.transform().transformPoint({-0.43f, 0.17f, 0});
    block->transform().setPosition(piece0.transform().position() - (corner - block->transform().position()));
  };
  putCornerOnPiece();
  p.harness.frames(3);
  EXPECT_EQ(manager.life, 3);

  // Out of the piece and back in: a new entry, one more life.
  block->transform().setPosition({20, 20, 0});
  p.harness.frames(3);
  // Leaving the piece costs nothing; only entering does.
  EXPECT_EQ(manager.life, 3);
  putCornerOnPiece();
  p.harness.frames(3);
  EXPECT_EQ(manager.life, 2);
}

TEST_F(CharacterTest, WithoutAManagerABonusIsStillTakenButGivesNothing) {
  engine::Label& notice = *p.runtime.find("FloatingBonusText")->get<engine::Label>();
  // The fixture's manager reference is dead from here on and must not be used again in this test.
  p.runtime.destroy(manager.object());
  p.harness.frames(1);
  engine::Ref<engine::Object> bonus(onPiece(bonusTemplates()[0], 0));
  engine::Ref<engine::Object> block(onPiece(bigBlockTemplates()[1], 1));
  p.harness.frames(3);
  EXPECT_FALSE(bonus);
  // The block stays where it is, and the empty feedback list below shows that the hit did not
  // vibrate either.
  EXPECT_TRUE(block);
  EXPECT_EQ(notice.color.a, 0);
  EXPECT_TRUE(p.device.feedback().empty());
}

TEST_F(CharacterTest, CaughtBonusGivesFivePointsAndAFadingNoticeWhereItWas) {
  engine::Label& notice = *p.runtime.find("FloatingBonusText")->get<engine::Label>();
  const int score = manager.score;
  // Read before the bonus is made, as the place where the notice has to appear.
  const engine::Vec3 firstAt = piece(0).transform().position();
  engine::Ref<engine::Object> first(onPiece(bonusTemplates()[0], 0));
  p.harness.frames(2);
  EXPECT_FALSE(first);
  EXPECT_EQ(manager.score, score + 5);
  EXPECT_GT(notice.color.a, 0.95f);
  EXPECT_NEAR(notice.transform().position().x, firstAt.x, 1e-4);
  EXPECT_NEAR(notice.transform().position().y, firstAt.y, 1e-4);

  // A second catch while the first notice still fades: moved, opaque again, a fresh fade.
  p.harness.seconds(1);
  // The fade takes 1.5 s, so about a third is left after one second. The tolerance covers the
  // frames already run since the catch.
  EXPECT_NEAR(notice.color.a, 1 - 1 / 1.5f, 0.05f);
  const engine::Vec3 secondAt = piece(1).transform().position();
  onPiece(bonusTemplates()[2], 1);
  p.harness.frames(2);
  EXPECT_EQ(manager.score, score + 10);
  EXPECT_NEAR(notice.transform().position().x, secondAt.x, 1e-4);
  EXPECT_GT(notice.color.a, 0.95f);
  p.harness.seconds(0.3);
  // Had the first fade gone on writing, about 1.37 s would have passed for it and the value would
  // be near 0.09 instead of 0.78.
  EXPECT_NEAR(notice.color.a, 1 - 0.33f / 1.5f, 0.05f);  // the first fade no longer writes
  p.harness.seconds(0.8);
  EXPECT_NEAR(notice.color.a, 1 - 1.13f / 1.5f, 0.05f);
  p.harness.seconds(0.4);
  // About 1.53 s after the second catch the fade is over and must have ended on exactly 0.
  EXPECT_EQ(notice.color.a, 0);
}

}  // namespace
}  // namespace lanedash
