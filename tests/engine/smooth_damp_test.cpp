/*
 * Calls smoothDamp frame after frame, handing the same velocity back in, and checks that the
 * distance to the target shrinks, that a speed limit bounds the step and that a time step of zero
 * changes nothing.
 */
#include "engine/smooth_damp.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(SmoothDampTest, ReachesTheTargetInAboutTheSmoothingTimeWithoutOvershoot) {
  struct Case {
    float smoothTime, frame;
  };
  for (const Case c :
       {Case{0.3f, 1.0f / 60}, Case{0.3f, 1.0f / 20}, Case{1.0f, 1.0f / 60}, Case{0.05f, 0.1f}}) {
    // The velocity carries the motion from one call to the next, so it lives outside the frame
    // loop and is fresh for each case.
    Vec3 at{0, 0, 0}, velocity;
    const Vec3 target{10, -4, 2};
    float previous = distance(at, target);
    float t = 0;
    // Six smoothing times have to bring the distance from about 10.95, the length of (10, -4, 2),
    // to below 0.1.
    for (; t < 6 * c.smoothTime; t += c.frame) {
      at = smoothDamp(at, target, velocity, c.smoothTime, c.frame);
      const float left = distance(at, target);
      ASSERT_LE(left, previous + 1e-5f) << "never moves away, smoothing " << c.smoothTime;
      ASSERT_LE(dot(at, target - at), dot(target, target - at) + 1e-4f) << "never past the target";
      previous = left;
    }
    EXPECT_LT(previous, 0.1f) << "smoothing " << c.smoothTime << ", frame " << c.frame;
  }
}

TEST(SmoothDampTest, ASpeedLimitCapsTheStepAndNoTimeMovesNothing) {
  Vec3 velocity;
  Vec3 at = smoothDamp({0, 0, 0}, {100, 0, 0}, velocity, 0.3f, 0.1f, 5);
  // A limit of 5 units per second allows at most 5 * 0.1 = 0.5 in this step, although the target
  // is 100 away.
  EXPECT_LE(at.x, 5 * 0.1f + 1e-4f);
  EXPECT_GT(at.x, 0);
  Vec3 still{1, 2, 3};
  Vec3 kept = velocity;
  // The velocity comes in as the first call left it, and a zero time step must leave it and the
  // position exactly equal.
  EXPECT_EQ(smoothDamp(still, {9, 9, 9}, velocity, 0.3f, 0), still);
  EXPECT_EQ(velocity, kept);
  float speed = 0;
  const float x = smoothDamp(0.0f, 1.0f, speed, 0.3f, 1.0f / 60);
  EXPECT_GT(x, 0);
  EXPECT_LT(x, 0.1f);
  EXPECT_GT(speed, 0);
}

}  // namespace
}  // namespace engine
