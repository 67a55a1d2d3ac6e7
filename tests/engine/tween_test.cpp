/*
 * Tests tweenTo, which reads a value through a getter and writes eased values through a setter
 * frame by frame until the duration is over. An owner component bounds the tween's life, the
 * returned Tween tells whether it is active and can kill it, and an optional callback reports
 * completion. The tests follow these through normal runs, a stopped clock, killing, loss of the
 * owner and zero duration. The easing curves and the slerp of vectors are checked directly by
 * their numbers.
 */
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/harness.h"
#include "tests/engine/probe.h"

namespace engine {
namespace {

class TweenTest : public testing::StartedRuntimeTest {
 protected:
  // Creates the owner on first use and returns the same one afterwards, so the tweens of a test
  // share it. The pointer is not cleared when the object is destroyed, so owner() must not be used
  // after that.
  Component& owner() {
    if (!owner_) owner_ = &runtime.createObject("Owner").add<Component>();
    return *owner_;
  }
  Component* owner_ = nullptr;
};

TEST_F(TweenTest, EasingCurvesStartAtZeroAndEndAtOne) {
  for (Ease curve : {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad, Ease::OutQuad,
                     Ease::InOutQuad, Ease::InCubic, Ease::OutCubic, Ease::InOutCubic}) {
    EXPECT_FLOAT_EQ(ease(curve, 0), 0) << static_cast<int>(curve);
    EXPECT_FLOAT_EQ(ease(curve, 1), 1) << static_cast<int>(curve);
    EXPECT_FLOAT_EQ(ease(curve, 2), 1) << "progress past the end is clamped; " << static_cast<int>(curve);
  }
  // An in-out curve is halfway at half time by symmetry, while InQuad has only reached 0.5 * 0.5 =
  // 0.25.
  EXPECT_FLOAT_EQ(ease(Ease::InOutQuad, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(ease(Ease::InQuad, 0.5f), 0.25f);
}

TEST_F(TweenTest, ValueFollowsTheSineCurveAndEndsExactlyOnTheLastFrame) {
  Vec2 bend{0.1f, -0.2f};
  const Vec2 target{0.3f, -0.4f};
  std::vector<Vec2> written;
  int completions = 0;
  const double started = runtime.time();
  std::vector<double> at;
  tweenTo(
      owner(), [&] { return bend; },
      [&](Vec2 v) {
        bend = v;
        written.push_back(v);
        at.push_back(runtime.time());
      },
      target, 0.5, Ease::InOutSine, [&] { ++completions; });
  // 29 frames of 1/60 s are about 0.483 s, just short of the duration of 0.5 s.
  harness.frames(29);
  EXPECT_EQ(completions, 0);
  EXPECT_NE(bend, target);
  harness.frames(1);  // 30 frames of 1/60 s: the duration is over
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(bend, target) << "the last write is the end value itself";
  // Leaves out the last write, which was already compared exactly with the target.
  for (std::size_t i = 0; i + 1 < written.size(); ++i) {
    const auto p = static_cast<float>((at[i] - started) / 0.5);
    // At half time p is 0.5, the cosine is 0 and the share 0.5, so x = 0.1 + 0.2 * 0.5 = 0.2 and y
    // = -0.2 - 0.2 * 0.5 = -0.3.
    const float share = (1 - std::cos(kPi * p)) / 2;
    EXPECT_NEAR(written[i].x, 0.1f + 0.2f * share, 1e-5f) << "frame " << i;
    EXPECT_NEAR(written[i].y, -0.2f - 0.2f * share, 1e-5f) << "frame " << i;
  }
  const std::size_t writes = written.size();
  harness.frames(10);
  EXPECT_EQ(written.size(), writes) << "a finished tween writes no more";
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, StandsStillAtTimeScaleZero) {
  float value = 0;
  Tween tween = tweenTo(
      owner(), [&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0);
  harness.frames(30);
  const float halfway = value;
  EXPECT_NEAR(halfway, 5, 1e-3f);
  runtime.setTimeScale(0);
  // Twice the tween's whole duration in frames, so any progress on the unscaled clock would finish
  // it.
  harness.frames(120);
  EXPECT_EQ(value, halfway);
  EXPECT_TRUE(tween.active());
  runtime.setTimeScale(1);
  // The missing half second completes the tween, since the frozen frames did not count towards it.
  harness.frames(30);
  EXPECT_EQ(value, 10);
  EXPECT_FALSE(tween.active());
}

TEST_F(TweenTest, SeveralRunAtOnceAndOneCanBeKilled) {
  Vec3 position{};
  float alpha = 1;
  bool killedCompleted = false;
  tweenTo(
      owner(), [&] { return position; }, [&](Vec3 v) { position = v; }, Vec3{3, 6, 9}, 0.5);
  Tween fade = tweenTo(
      owner(), [&] { return alpha; }, [&](float v) { alpha = v; }, 0.0f, 1.0, Ease::Linear,
      [&] { killedCompleted = true; });
  harness.frames(15);
  // Killed a quarter of the way through its 1 s, while the position tween still has half of its
  // time to go.
  fade.kill();
  const float left = alpha;
  // Runs past the planned end of both tweens, so a completion of the killed one would show.
  harness.frames(60);
  EXPECT_EQ(position, (Vec3{3, 6, 9}));
  EXPECT_EQ(alpha, left) << "a killed tween writes no more";
  EXPECT_FALSE(killedCompleted);
  EXPECT_FALSE(fade.active());
}

TEST_F(TweenTest, DiesWithItsOwner) {
  struct Holder {
    float value = 0;
  };
  // Getter and setter each hold a share of the holder, so the value stays readable however long
  // the tween keeps them.
  auto holder = std::make_shared<Holder>();
  bool completed = false;
  Tween tween = tweenTo(
      owner(), [holder] { return holder->value; }, [holder](float v) { holder->value = v; }, 1.0f, 1.0,
      Ease::Linear, [&] { completed = true; });
  harness.frames(10);
  runtime.destroy(owner().object());
  harness.frames(1);
  // Read after the destruction has had a frame to take effect; from then on the value must not
  // change.
  const float left = holder->value;
  EXPECT_FALSE(tween.active());
  harness.frames(120);
  EXPECT_EQ(holder->value, left);
  EXPECT_FALSE(completed);
}

TEST_F(TweenTest, ZeroDurationSetsTheEndAtOnce) {
  float value = 0;
  int completions = 0;
  tweenTo(
      owner(), [&] { return value; }, [&](float v) { value = v; }, 4.0f, 0, Ease::Linear,
      [&] { ++completions; });
  // No frame has run, so the end value was written and the completion reported within tweenTo
  // itself.
  EXPECT_EQ(value, 4);
  EXPECT_EQ(completions, 1);
}

TEST(SlerpTest, TurnsTheDirectionAndInterpolatesTheLength) {
  struct Case {
    Vec3 a, b;
  };
  // A right angle with different lengths, two equal vectors with no angle between them, exactly
  // opposite ones that fix no single plane to turn in, and a general pair.
  const Case cases[] = {
      {{10, 0, 0}, {0, 0, 20}}, {{0, 3, 4}, {0, 3, 4}}, {{2, 0, 0}, {-6, 0, 0}}, {{1, 2, 3}, {-4, 0.5f, 9}}};
  for (const Case& c : cases) {
    // Rounding can push the cosine slightly past 1 or -1, where acos gives NaN, so it is clamped
    // first.
    const float angle = std::acos(clamp(dot(c.a, c.b) / (c.a.length() * c.b.length()), -1, 1));
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
      const Vec3 v = slerp(c.a, c.b, t);
      // For the first pair at t = 0.25 the length is 10 + 0.25 * 10 = 12.5 and the turn 90 * 0.25
      // = 22.5 degrees.
      EXPECT_NEAR(v.length(), lerp(c.a.length(), c.b.length(), t), 1e-4f);
      const float fromA = std::acos(clamp(dot(v, c.a) / (v.length() * c.a.length()), -1, 1));
      EXPECT_NEAR(fromA, angle * t, 1e-3f) << "even turning, t = " << t;
    }
    EXPECT_NEAR(distance(slerp(c.a, c.b, 1), c.b), 0, 1e-4f);
  }
  EXPECT_EQ(slerp({1, 0, 0}, {0, 1, 0}, 7), slerp({1, 0, 0}, {0, 1, 0}, 1)) << "t is clamped";
}

}  // namespace
}  // namespace engine
