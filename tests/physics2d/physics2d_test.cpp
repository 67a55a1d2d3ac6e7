/*
 * Steps a small 2D world one fixed step a frame and checks which contact callbacks arrive, how
 * often and on which side, and how bodies and transforms drive each other. The fixture owns a
 * Runtime and a Harness, and its helpers build a static ground and balls that are dynamic by
 * default. ContactProbe, added to the objects of interest, turns callbacks into strings in order
 * of arrival, which tests count after a known number of steps. Because some counts are compared
 * with step counts, frame time and fixed step must stay equal.
 */
#include "engine/physics2d/physics2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/harness.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/runtime.h"

namespace engine {
namespace {

constexpr double kStep = 1.0 / 50.0;

// Records the contact callbacks it gets as "enter:Other", "stay:Other", ...
class ContactProbe : public Component {
 public:
  std::vector<std::string> calls;
  std::function<void(Collider2D&)> onEnter;

  void onCollisionEnter2D(const Collision2D& c) override { calls.push_back("enter:" + c.object().name()); }
  void onCollisionStay2D(const Collision2D& c) override { calls.push_back("stay:" + c.object().name()); }
  void onCollisionExit2D(const Collision2D& c) override { calls.push_back("exit:" + c.object().name()); }
  void onTriggerEnter2D(Collider2D& other) override {
    calls.push_back("trigger-enter:" + other.object().name());
    if (onEnter) onEnter(other);
  }
  void onTriggerExit2D(Collider2D& other) override {
    calls.push_back("trigger-exit:" + other.object().name());
  }

  int count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
};

class Physics2DTest : public ::testing::Test {
 protected:
  Physics2DTest() : runtime(options()), harness(runtime, kStep) {}

  // Static because it is called in the initializer list, before the fixture is complete. With
  // echoLog off the log can still be read through runtime.log(), as the polygon test does.
  static RuntimeOptions options() {
    RuntimeOptions o;
    o.echoLog = false;
    o.fixedDeltaTime = kStep;
    return o;
  }

  // A frame of one fixed step.
  void steps(int count) { harness.frames(count); }

  Object& ground() {
    Object& g = runtime.createObject("Ground");
    auto& box = g.add<BoxCollider2D>();
    // Centred on the origin, so its top is at y = 0.5 and a ball of radius 0.5 rests at y = 1.
    // With no Rigidbody2D it is static.
    box.size = {20, 1};
    return g;
  }

  Object& ball(std::string name, Vec2 at, BodyType type = BodyType::Dynamic) {
    Object& b = runtime.createObject(std::move(name));
    b.transform().localPosition = {at.x, at.y, 0};
    auto& body = b.add<Rigidbody2D>();
    body.bodyType = type;
    b.add<CircleCollider2D>().radius = 0.5f;
    return b;
  }

  Runtime runtime;
  Harness harness;
};

TEST_F(Physics2DTest, BodyFallingOntoGroundReportsEnterStayEveryStepThenExit) {
  Object& g = ground();
  auto& groundProbe = g.add<ContactProbe>();
  Object& b = ball("Ball", {0, 2});
  auto& ballProbe = b.add<ContactProbe>();

  steps(100);  // fall 1 m, land, rest
  ASSERT_EQ(ballProbe.count("enter:Ground"), 1);
  EXPECT_EQ(groundProbe.count("enter:Ball"), 1);
  EXPECT_NEAR(b.transform().position().y, 1.0f, 0.05f) << "the ball rests on the ground's top";
  // After the enter, every step while it rests is one stay.
  const auto enter = std::find(ballProbe.calls.begin(), ballProbe.calls.end(), "enter:Ground");
  const auto staysSoFar = ballProbe.count("stay:Ground");
  // Counts what follows the enter: its distance to the end of the list, less one for the enter
  // itself. If that equals the stays, nothing else was recorded after landing.
  EXPECT_EQ(staysSoFar, static_cast<int>(ballProbe.calls.end() - enter) - 1);
  steps(10);
  // Box2D can let a resting body fall asleep, but the stays must go on at one a step regardless.
  EXPECT_EQ(ballProbe.count("stay:Ground"), staysSoFar + 10);

  // Lifted away by code: the contact ends once, on both sides.
  b.transform().setPosition({0, 5, 0});
  b.get<Rigidbody2D>()->setVelocity({0, 0});
  steps(2);
  EXPECT_EQ(ballProbe.count("exit:Ground"), 1);
  EXPECT_EQ(groundProbe.count("exit:Ball"), 1);
}

TEST_F(Physics2DTest, CollisionNamesBothSidesAndPointsTheNormalAtTheReceiver) {
  ground();
  Object& b = ball("Ball", {0, 1.2f});
  // Keeps a copy of the last enter; the pointers inside are read after stepping, while both
  // objects still exist. collider is the other side and otherCollider the receiver's own.
  struct NormalProbe : Component {
    Collision2D seen;
    void onCollisionEnter2D(const Collision2D& c) override { seen = c; }
  };
  auto& probe = b.add<NormalProbe>();
  steps(30);
  ASSERT_NE(probe.seen.collider, nullptr);
  EXPECT_EQ(probe.seen.collider->object().name(), "Ground");
  EXPECT_EQ(&probe.seen.otherCollider->object(), &b);
  EXPECT_EQ(probe.seen.rigidbody, nullptr) << "the ground is static";
  ASSERT_FALSE(probe.seen.contacts.empty());
  EXPECT_GT(probe.seen.contacts[0].normal.y, 0.9f) << "the ground pushes the ball up";
}

TEST_F(Physics2DTest, TriggerReportsEnterOnceAndExitOnce) {
  Object& zone = runtime.createObject("Zone");
  auto& area = zone.add<BoxCollider2D>();
  area.size = {2, 2};
  area.isTrigger = true;
  auto& zoneProbe = zone.add<ContactProbe>();
  Object& b = ball("Ball", {0, 4});
  auto& ballProbe = b.add<ContactProbe>();

  // Half the zone is 1 and the ball's radius 0.5, so contact begins near y = 1.5 and ends near y =
  // -1.5; the steps are plenty to pass both.
  steps(150);  // falls through the zone and far below it
  EXPECT_EQ(ballProbe.count("trigger-enter:Zone"), 1);
  EXPECT_EQ(zoneProbe.count("trigger-enter:Ball"), 1);
  EXPECT_EQ(ballProbe.count("trigger-exit:Zone"), 1);
  EXPECT_LT(b.transform().position().y, -2.0f) << "a trigger does not stop the ball";
  EXPECT_EQ(ballProbe.count("stay:Zone"), 0);
}

TEST_F(Physics2DTest, ForceForOneStepGivesForceTimesStepOverMass) {
  for (float mass : {0.5f, 1.0f, 4.0f}) {
    Object& b = ball("Mass" + std::to_string(mass), {mass * 10, 0});
    auto& body = *b.get<Rigidbody2D>();
    body.mass = mass;
    body.gravityScale = 0;
    steps(1);
    body.addForce({8, 0});
    steps(1);
    // With a step of 0.02, a force of 8 gives 0.32 at mass 0.5, 0.16 at mass 1 and 0.04 at mass 4.
    EXPECT_NEAR(body.velocity().x, 8 * kStep / mass, 1e-5) << "mass " << mass;
    steps(1);
    EXPECT_NEAR(body.velocity().x, 8 * kStep / mass, 1e-5) << "a force acts for one step only";
    body.addForce({0, 3}, ForceMode2D::Impulse);
    EXPECT_NEAR(body.velocity().y, 3 / mass, 1e-5) << "an impulse acts at once";
  }
}

TEST_F(Physics2DTest, VelocityMovesTheObjectAndCodeMovesTheBody) {
  Object& b = ball("Ball", {0, 0});
  auto& body = *b.get<Rigidbody2D>();
  body.gravityScale = 0;
  body.setVelocity({2, 0});
  steps(50);
  EXPECT_NEAR(b.transform().position().x, 2.0f, 1e-3f);
  // Moves the transform while the body keeps its velocity of 2: one step later x must be -7 + 2 ×
  // 0.02 = -6.96, not a return to the old path near 2.
  b.transform().setPosition({-7, 3, 0});
  steps(1);
  EXPECT_NEAR(b.transform().position().x, -7 + 2 * kStep, 1e-4f) << "the body starts from where code put it";
  EXPECT_NEAR(b.transform().position().y, 3, 1e-4f);
}

// The shape of a collider on a child follows its parent's turn, whether the parent has a
// body or stands static.
TEST_F(Physics2DTest, ColliderOnChildFollowsParentsTurn) {
  for (bool parentHasBody : {true, false}) {
    SCOPED_TRACE(parentHasBody ? "kinematic parent" : "static parent");
    Runtime rt(options());
    Harness h(rt, kStep);
    Object& holder = rt.createObject("Holder");
    holder.transform().localPosition = {0, 0, 0};
    if (parentHasBody) holder.add<Rigidbody2D>().bodyType = BodyType::Kinematic;
    Object& arm = rt.createObject("Arm", &holder);
    arm.transform().localPosition = {3, 0, 0};
    auto& tip = arm.add<CircleCollider2D>();
    tip.radius = 0.4f;
    tip.isTrigger = true;

    // A resting body above the holder, where the arm points after a quarter turn.
    Object& target = rt.createObject("Target");
    target.transform().localPosition = {0, 3, 0};
    auto& body = target.add<Rigidbody2D>();
    body.gravityScale = 0;
    target.add<CircleCollider2D>().radius = 0.4f;
    auto& probe = target.add<ContactProbe>();

    h.frames(3);
    EXPECT_EQ(probe.count("trigger-enter:Arm"), 0);
    // The arm's local (3, 0) turns to (0, 3), right onto the target, and at 180 degrees to (-3,
    // 0), away from it. The arm's own transform is not touched, so the engine has to notice the
    // parent's change.
    holder.transform().setAngleZ(90);
    h.frames(2);
    EXPECT_EQ(probe.count("trigger-enter:Arm"), 1);
    holder.transform().setAngleZ(180);
    h.frames(2);
    EXPECT_EQ(probe.count("trigger-exit:Arm"), 1);
  }
}

TEST_F(Physics2DTest, TriggerGoesToTheBodysObjectOfAChildCollider) {
  Object& holder = runtime.createObject("Character");
  holder.add<Rigidbody2D>().bodyType = BodyType::Kinematic;
  auto& holderProbe = holder.add<ContactProbe>();
  Object& piece = runtime.createObject("Piece", &holder);
  auto& area = piece.add<CircleCollider2D>();
  area.isTrigger = true;
  Object& b = ball("Block", {0, 3});
  b.get<Rigidbody2D>()->gravityScale = 0;
  // From y = 3 at speed 5, 40 steps of 0.02 s carry the block 4 units, to y = -1, through the
  // piece at the origin. The probe sits on the holder, which has the body but no collider of its
  // own.
  b.get<Rigidbody2D>()->setVelocity({0, -5});
  steps(40);
  EXPECT_EQ(holderProbe.count("trigger-enter:Block"), 1);
}

TEST_F(Physics2DTest, ReshapingWhileTouchingIsNotANewContact) {
  Object& zone = runtime.createObject("Zone");
  auto& area = zone.add<BoxCollider2D>();
  area.size = {4, 4};
  area.isTrigger = true;
  Object& b = ball("Ball", {0, 0});
  b.get<Rigidbody2D>()->gravityScale = 0;
  auto& probe = b.add<ContactProbe>();
  steps(2);
  ASSERT_EQ(probe.count("trigger-enter:Zone"), 1);
  // A new size and angle may mean a rebuilt shape underneath, but the ball at the origin stays
  // inside, so neither an exit nor a second enter may appear.
  area.size = {5, 5};
  zone.transform().setAngleZ(30);
  steps(3);
  EXPECT_EQ(probe.count("trigger-enter:Zone"), 1);
  EXPECT_EQ(probe.count("trigger-exit:Zone"), 0);
  area.size = {0.2f, 0.2f};
  zone.transform().setPosition({5, 5, 0});
  steps(2);
  EXPECT_EQ(probe.count("trigger-exit:Zone"), 1) << "a reshape that leaves the ball ends the contact";
}

TEST_F(Physics2DTest, RemovalInsideACallbackIsSafeAndEndsTheContact) {
  Object& zone = runtime.createObject("Zone");
  auto& area = zone.add<BoxCollider2D>();
  area.size = {2, 2};
  area.isTrigger = true;
  auto& zoneProbe = zone.add<ContactProbe>();
  // Two balls enter in the same step: the zone destroys the first and hides the second.
  Object& first = ball("First", {-0.5f, 0});
  Object& second = ball("Second", {0.5f, 0});
  // Runs from inside the engine's contact reporting, so both balls change while that report is
  // under way. The checks assume no order between the two enters.
  zoneProbe.onEnter = [&](Collider2D& other) {
    if (&other.object() == &first) runtime.destroy(first);
    if (&other.object() == &second) second.setActive(false);
  };
  steps(1);
  EXPECT_EQ(zoneProbe.count("trigger-enter:First"), 1);
  EXPECT_EQ(zoneProbe.count("trigger-enter:Second"), 1);
  steps(5);
  EXPECT_EQ(runtime.find("First"), nullptr);
  EXPECT_EQ(zoneProbe.count("trigger-exit:First"), 0) << "a destroyed side is not named";
  // On its return the ball enters again and the hook hides it again; the count still reaches two
  // because the probe records the entry before it calls the hook.
  second.setActive(true);
  steps(1);
  EXPECT_EQ(zoneProbe.count("trigger-enter:Second"), 2) << "back in the world, it enters anew";
}

TEST_F(Physics2DTest, DisabledBodyLeavesTheWorldAndItsCollidersBecomeStatic) {
  Object& b = ball("Ball", {0, 0});
  auto& body = *b.get<Rigidbody2D>();
  steps(10);
  const float fallen = b.transform().position().y;
  EXPECT_LT(fallen, 0);
  body.setEnabled(false);
  EXPECT_EQ(b.get<CircleCollider2D>()->attachedRigidbody(), nullptr);
  steps(10);
  // Exact equality is meant: with the body off nothing moves the ball, so not even rounding may
  // change its height.
  EXPECT_EQ(b.transform().position().y, fallen) << "without a body it no longer falls";
  body.setEnabled(true);
  steps(10);
  EXPECT_LT(b.transform().position().y, fallen);
}

// Box2D takes convex polygons of 3 to 8 points with an area; anything else is refused with a
// log line that says why, and touches nothing (a ninth point once wrote past the shape's key).
TEST_F(Physics2DTest, PolygonsTouchOnlyWithThreeToEightPoints) {
  struct Case {
    int points;
    bool touches;
    const char* reason;
  };
  const Case cases[] = {{2, false, "(no area)"},
                        {3, true, nullptr},
                        {8, true, nullptr},
                        {9, false, "(a polygon of 9 points (at most 8 are taken))"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.points) + " points");
    // The cases share one runtime and its log; without clearing, the refusal from the 2-point case
    // would still be found in the 3-point case and fail it.
    runtime.log().clear();
    Object& shape = runtime.createObject("Shape");
    auto& polygon = shape.add<PolygonCollider2D>();
    for (int i = 0; i < c.points; ++i) {
      // Spreads the points evenly on a unit circle. Two points land at 0 and 180 degrees, a line
      // without area; three land at 0, 120 and 240 degrees.
      const float angle = 2 * kPi * static_cast<float>(i) / static_cast<float>(c.points);
      polygon.points.push_back({std::cos(angle), std::sin(angle)});
    }
    Object& b = ball("Ball", {0, 2});
    auto& probe = b.add<ContactProbe>();
    steps(50);
    EXPECT_EQ(probe.count("enter:Shape"), c.touches ? 1 : 0);
    EXPECT_EQ(runtime.log().contains("Collider on \"Shape\" has no usable shape"), !c.touches);
    if (c.reason) {
      EXPECT_TRUE(runtime.log().contains(c.reason));
    }
    runtime.destroy(shape);
    runtime.destroy(b);
    steps(1);
  }
}

TEST_F(Physics2DTest, TimeScaleZeroFreezesTheWorld) {
  Object& b = ball("Ball", {0, 0});
  steps(5);
  const float y = b.transform().position().y;
  runtime.setTimeScale(0);
  // Frames go on while game time stands still, so the ball must keep exactly the height it had.
  steps(20);
  EXPECT_EQ(b.transform().position().y, y);
}

}  // namespace
}  // namespace engine
