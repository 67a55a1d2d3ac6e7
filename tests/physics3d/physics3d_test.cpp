/*
 * Builds small scenes of colliders and bodies in a bare runtime, steps them and checks the
 * positions, speeds and contact callbacks that come out. A probe component on an object writes
 * each callback down as text, and the tests count those lines or check their order. The fixture
 * makes one frame equal one fixed step, so a number of frames is also a number of physics steps.
 * Code may move objects, push bodies or switch settings between steps, and several tests check
 * that such a change takes effect in the very next step. The last test compares whole callback
 * logs from separate runtimes.
 */
#include "engine/physics3d/physics3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/harness.h"
#include "engine/physics3d/collider3d.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/runtime.h"

namespace engine {
namespace {

// Fifty steps make one second. The harness frame and the runtime's fixed step both use this value;
// if they differed, a frame could hold no step or several, and the counts of stays would be off.
constexpr double kStep = 1.0 / 50.0;

// Records the contact callbacks it gets as "enter:Other", "stay:Other", ...
class ContactProbe : public Component {
 public:
  std::vector<std::string> calls;
  // Runs after the call is recorded, so a test can destroy or switch off the object in here and
  // still find the entry in the list. Solid contacts do not run it.
  std::function<void(Collider3D&)> onEnter;

  void onCollisionEnter(const Collision3D& c) override { calls.push_back("enter:" + c.object().name()); }
  void onCollisionStay(const Collision3D& c) override { calls.push_back("stay:" + c.object().name()); }
  void onCollisionExit(const Collision3D& c) override { calls.push_back("exit:" + c.object().name()); }
  void onTriggerEnter(Collider3D& other) override {
    calls.push_back("trigger-enter:" + other.object().name());
    if (onEnter) onEnter(other);
  }
  void onTriggerExit(Collider3D& other) override { calls.push_back("trigger-exit:" + other.object().name()); }

  // Compares whole strings, so "enter:Ground" does not count a "trigger-enter:Ground".
  int count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
};

class Physics3DTest : public ::testing::Test {
 protected:
  Physics3DTest() : runtime(options()), harness(runtime, kStep) {}

  static RuntimeOptions options() {
    RuntimeOptions o;
    o.echoLog = false;
    o.fixedDeltaTime = kStep;
    return o;
  }

  // A frame of one fixed step.
  void steps(int count) { harness.frames(count); }

  // The position is the centre of the box: a ground of height 1 placed at y = -0.5 has its top
  // face at y = 0. Without a Rigidbody the box is static; tests add one where they need it.
  Object& box(std::string name, Vec3 at, Vec3 size) {
    Object& o = runtime.createObject(std::move(name));
    o.transform().localPosition = at;
    o.add<BoxCollider>().size = size;
    return o;
  }

  // A runner-like capsule: radius 1, height 6, standing on its lowest point.
  Object& runner(Vec3 at) {
    Object& o = runtime.createObject("Runner");
    o.transform().localPosition = at;
    auto& body = o.add<Rigidbody>();
    // With its rotation locked the capsule stays upright and cannot tip over when it lands or
    // slides.
    body.freezeRotation = AxisLock::all();
    auto& capsule = o.add<CapsuleCollider>();
    capsule.radius = 1;
    capsule.height = 6;
    // Half of the height, which puts the object's origin at the capsule's lowest point. A runner
    // standing on a ground with its top at 0 therefore has y = 0.
    capsule.center = {0, 3, 0};
    return o;
  }

  // Declared before the harness, which takes a reference to it: members are built in this order
  // and destroyed in reverse.
  Runtime runtime;
  Harness harness;
};

TEST_F(Physics3DTest, CapsuleFallingOnBoxReportsEnterStayEveryStepThenExit) {
  Object& ground = box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  auto& groundProbe = ground.add<ContactProbe>();
  Object& r = runner({0, 2, 0});
  auto& probe = r.add<ContactProbe>();

  steps(100);  // falls 2 units, lands, rests
  ASSERT_EQ(probe.count("enter:Ground"), 1);
  EXPECT_EQ(groundProbe.count("enter:Runner"), 1);
  EXPECT_NEAR(r.transform().position().y, 0.0f, 0.05f) << "the capsule's lowest point rests on the top face";
  const auto enter = std::find(probe.calls.begin(), probe.calls.end(), "enter:Ground");
  const int stays = probe.count("stay:Ground");
  // Everything recorded after the enter must be a stay. An early exit or a second enter would make
  // the list longer than the count of stays.
  EXPECT_EQ(stays, static_cast<int>(probe.calls.end() - enter) - 1) << "only stays after the enter";
  steps(10);
  EXPECT_EQ(probe.count("stay:Ground"), stays + 10) << "one stay a step";
  EXPECT_EQ(groundProbe.count("stay:Runner"), stays + 10);

  r.transform().setPosition({0, 10, 0});
  // Clears the speed along with the jump to y = 10, so the body starts its new fall from rest,
  // well clear of the ground when the exit is due.
  r.get<Rigidbody>()->setVelocity({});
  steps(2);
  EXPECT_EQ(probe.count("exit:Ground"), 1);
  EXPECT_EQ(groundProbe.count("exit:Runner"), 1);
}

TEST_F(Physics3DTest, CollisionNamesBothSidesAndPointsTheNormalAtTheReceiver) {
  box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  Object& ball = runtime.createObject("Ball");
  ball.transform().localPosition = {0, 1, 0};
  ball.add<Rigidbody>();
  ball.add<SphereCollider>();
  // Keeps a copy of the collision, because the test looks at it after the callback has returned.
  struct Seen : Component {
    Collision3D seen;
    void onCollisionEnter(const Collision3D& c) override { seen = c; }
  };
  auto& probe = ball.add<Seen>();
  steps(30);
  ASSERT_NE(probe.seen.collider, nullptr);
  EXPECT_EQ(probe.seen.object().name(), "Ground");
  EXPECT_EQ(&probe.seen.otherCollider->object(), &ball);
  EXPECT_EQ(probe.seen.rigidbody, nullptr) << "the ground is static";
  ASSERT_FALSE(probe.seen.contacts.empty());
  EXPECT_GT(probe.seen.contacts[0].normal.y, 0.9f) << "the ground pushes the ball up";
  // The relative velocity is the other side's minus the receiver's: the ground's 0 minus a
  // negative fall speed gives a positive y.
  EXPECT_GT(probe.seen.relativeVelocity.y, 1.0f) << "the ground comes up at the falling ball";
}

TEST_F(Physics3DTest, ForceModesGiveTheirSpeedsInOneStep) {
  struct Case {
    ForceMode mode;
    float mass;
    float expected;  // speed after one step of a push of 8
  };
  const float step = static_cast<float>(kStep);
  // With a step of 0.02 the push of 8 gives 0.32 for mass 0.5 and 0.04 for mass 4 as a force, 0.16
  // as an acceleration, 2 as an impulse and 8 as a velocity change. Only the first two depend on
  // both step and mass.
  const Case cases[] = {{ForceMode::Force, 0.5f, 8 * step / 0.5f},
                        {ForceMode::Force, 4, 8 * step / 4},
                        {ForceMode::Acceleration, 4, 8 * step},
                        {ForceMode::Impulse, 4, 8.0f / 4},
                        {ForceMode::VelocityChange, 4, 8}};
  std::vector<Rigidbody*> bodies;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Object& o = runtime.createObject("Body" + std::to_string(i));
    // Ten units apart, so that no body touches another and changes its speed.
    o.transform().localPosition = {static_cast<float>(i) * 10, 0, 0};
    auto& body = o.add<Rigidbody>();
    body.mass = cases[i].mass;
    body.useGravity = false;
    o.add<SphereCollider>();
    bodies.push_back(&body);
  }
  steps(1);
  for (std::size_t i = 0; i < std::size(cases); ++i) bodies[i]->addForce({8, 0, 0}, cases[i].mode);
  steps(1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_NEAR(bodies[i]->velocity().x, cases[i].expected, 1e-4f) << "case " << i;
  }
  // A step without a new push must leave the speeds as they are: the force is used up, and with
  // gravity off nothing else acts on the bodies.
  steps(1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_NEAR(bodies[i]->velocity().x, cases[i].expected, 1e-4f) << "a force lasts one step; case " << i;
  }
}

// A body held by code and let go (a wall knocked away) flies with the push it is given at once.
TEST_F(Physics3DTest, ABodyMadeDynamicTakesTheForceAndSpeedGivenRightAfter) {
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 2; ++i) {
    Object& o = box("Held" + std::to_string(i), {static_cast<float>(i) * 10, 0, 0}, {1, 1, 1});
    auto& body = o.add<Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
    bodies.push_back(&body);
  }
  steps(2);
  // No step runs between this switch and the pushes below, so the switch must already count when
  // they arrive. One body gets a force and the other a speed, as the two may take different paths.
  for (Rigidbody* body : bodies) body->isKinematic = false;
  bodies[0]->addForce({0, 0, 3}, ForceMode::VelocityChange);
  bodies[1]->setVelocity({0, 0, 3});
  steps(1);
  for (Rigidbody* body : bodies) EXPECT_NEAR(body->velocity().z, 3, 1e-4f) << body->object().name();
}

TEST_F(Physics3DTest, GravityOffAndFrozenAxesHoldTheBodyStill) {
  Object& o = runtime.createObject("Floating");
  auto& body = o.add<Rigidbody>();
  body.useGravity = false;
  body.freezePosition = {true, false, false};
  o.add<SphereCollider>();
  steps(1);
  body.addForce({5, 0, 5}, ForceMode::VelocityChange);
  steps(10);
  EXPECT_FLOAT_EQ(o.transform().position().y, 0) << "no gravity";
  EXPECT_FLOAT_EQ(o.transform().position().x, 0) << "x is frozen";
  // A speed of 5 over 10 steps of 0.02 seconds moves the body 1 unit along z, the one axis left to
  // it.
  EXPECT_NEAR(o.transform().position().z, 5 * 10 * kStep, 1e-3);
}

TEST_F(Physics3DTest, KinematicBodyMovedByCodeIntoStaticTriggerReportsOnce) {
  Object& zone = box("Zone", {0, 0, 10}, {4, 4, 4});
  zone.get<BoxCollider>()->isTrigger = true;
  auto& zoneProbe = zone.add<ContactProbe>();
  Object& mover = box("Mover", {0, 0, 0}, {1, 1, 1});
  mover.add<Rigidbody>().isKinematic = true;
  auto& moverProbe = mover.add<ContactProbe>();

  // The zone spans z = 8 to 12 and the mover reaches 0.5 to each side, so they overlap from about
  // z = 7.5 to 12.5. That lasts many steps but must give one enter and one exit. Forty moves end
  // at z = 20.
  for (int i = 0; i < 40; ++i) {  // through the zone and out, half a unit a step
    mover.transform().translate({0, 0, 0.5f});
    steps(1);
  }
  EXPECT_EQ(moverProbe.count("trigger-enter:Zone"), 1);
  EXPECT_EQ(zoneProbe.count("trigger-enter:Mover"), 1);
  EXPECT_EQ(moverProbe.count("trigger-exit:Zone"), 1);
  EXPECT_EQ(zoneProbe.count("trigger-exit:Mover"), 1);
  EXPECT_FLOAT_EQ(mover.transform().position().z, 20) << "code alone moves a kinematic body";
}

// The mover's front meets the wall's near face when its centre is at z = 4, and the loop goes on
// to z = 5. Code moves it into the solid wall, and the contact is still reported although neither
// side is a dynamic body.
TEST_F(Physics3DTest, KinematicBodyPushedByCodeTouchesStaticSolid) {
  box("Wall", {0, 0, 5}, {4, 4, 1});
  Object& mover = box("Mover", {0, 0, 0}, {1, 1, 1});
  mover.add<Rigidbody>().isKinematic = true;
  auto& probe = mover.add<ContactProbe>();
  for (int i = 0; i < 10; ++i) {
    mover.transform().translate({0, 0, 0.5f});
    steps(1);
  }
  EXPECT_EQ(probe.count("enter:Wall"), 1);
  EXPECT_GE(probe.count("stay:Wall"), 1);
}

// The other box travels from z = 10 to z = -10, right through the trigger. Neither object has a
// body, and a pair of static colliders gives no callbacks even when code moves them.
TEST_F(Physics3DTest, StaticCollidersMovedByCodeNeverReportAgainstEachOther) {
  Object& zone = box("Zone", {0, 0, 0}, {4, 4, 4});
  zone.get<BoxCollider>()->isTrigger = true;
  auto& probe = zone.add<ContactProbe>();
  Object& other = box("Other", {0, 0, 10}, {1, 1, 1});
  for (int i = 0; i < 20; ++i) {
    other.transform().translate({0, 0, -1});
    steps(1);
  }
  EXPECT_TRUE(probe.calls.empty());
}

TEST_F(Physics3DTest, LoweredCapsulePassesUnderABarTheTallOneHits) {
  // A bar across the way from y = 3 to y = 5, above a ground the runner slides on.
  box("Ground", {0, -0.5f, 0}, {20, 1, 200});
  Object& bar = box("Bar", {0, 4, 10}, {20, 2, 1});
  (void)bar;
  // Sends a fresh runner 20 units ahead, past the bar at z = 10, and returns its hits on the bar
  // and its exits from the ground.
  auto run = [&](bool lowered) {
    Object& r = runner({0, 0.05f, 0});
    auto& probe = r.add<ContactProbe>();
    steps(5);
    if (lowered) {
      auto& capsule = *r.get<CapsuleCollider>();
      capsule.height = 2;
      // Height 2 with radius 1 is a plain ball. Centred at 0.6 it reaches from 0.4 below the
      // origin to 1.6 above, so it presses into the ground and does not lift off, and even pushed
      // up by 0.4 it ends at 2, under the bar's lower edge at 3.
      capsule.center = {0, 0.6f, 0};
    }
    for (int i = 0; i < 40; ++i) {
      r.transform().translate({0, 0, 0.5f});
      steps(1);
    }
    // The counts are taken before the runner is destroyed: the probe goes with it, and leaving the
    // ground that way must not count as an exit. The step after the destroy clears the way for the
    // next run.
    const int hits = probe.count("enter:Bar");
    const int groundExits = probe.count("exit:Ground");
    runtime.destroy(r);
    steps(1);
    return std::pair(hits, groundExits);
  };
  // Moved by code, as a runner is, so the bar does not hold it back: it only reports.
  EXPECT_EQ(run(false).first, 1) << "the tall capsule hits the bar";
  const auto [lowHits, groundExits] = run(true);
  EXPECT_EQ(lowHits, 0) << "the lowered capsule passes under the bar";
  EXPECT_EQ(groundExits, 0) << "and keeps touching the ground while it changes";
}

// At 100000 neighbouring float values lie about 0.008 apart, so the tolerance of 0.05 and the
// moves of half a unit still hold there, while finer differences are lost.
TEST_F(Physics3DTest, ContactsWorkFarAlongTheRoad) {
  constexpr float kFar = 100000;
  box("Ground", {0, -0.5f, kFar}, {20, 1, 20});
  Object& zone = box("Zone", {0, 1, kFar + 5}, {4, 4, 2});
  zone.get<BoxCollider>()->isTrigger = true;
  Object& r = runner({0, 1, kFar});
  auto& probe = r.add<ContactProbe>();
  steps(50);
  EXPECT_EQ(probe.count("enter:Ground"), 1);
  EXPECT_NEAR(r.transform().position().y, 0.0f, 0.05f);
  for (int i = 0; i < 20; ++i) {
    r.transform().translate({0, 0, 0.5f});
    steps(1);
  }
  EXPECT_EQ(probe.count("trigger-enter:Zone"), 1);
  EXPECT_EQ(probe.count("exit:Ground"), 0) << "sliding along keeps the contact";
}

TEST_F(Physics3DTest, BodyAddedAtRunTimeTakesOverTheObjectsCollider) {
  box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  Object& crate = box("Crate", {0, 3, 0}, {1, 1, 1});
  steps(10);
  EXPECT_FLOAT_EQ(crate.transform().position().y, 3) << "static until it has a body";
  // The collider was static for ten steps and now has to move with the new body. The impulse
  // follows before any step has run, so it must be kept for the body's first one.
  auto& body = crate.add<Rigidbody>();
  body.addForce({0, 0, 5}, ForceMode::Impulse);
  auto& probe = crate.add<ContactProbe>();
  steps(60);
  // The crate is 1 unit high, so its centre rests half a unit above the ground's top face.
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f) << "it fell onto the ground";
  EXPECT_GT(crate.transform().position().z, 1) << "the impulse given right after the body took";
  EXPECT_EQ(probe.count("enter:Ground"), 1);
}

// Each ball removes itself in the middle of the contact report, two by destroy and one by
// switching off. The rest of that report must cope with a side that has just gone, and the zone
// must still hear of each ball.
TEST_F(Physics3DTest, ObjectRemovedInsideItsCallbackReportsNothingMore) {
  box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  Object& zone = box("Zone", {0, 1, 0}, {4, 2, 4});
  zone.get<BoxCollider>()->isTrigger = true;
  std::vector<Object*> balls;
  std::vector<ContactProbe*> probes;
  for (int i = 0; i < 3; ++i) {
    Object& b = runtime.createObject("Ball" + std::to_string(i));
    b.transform().localPosition = {static_cast<float>(i) - 1, 4, 0};
    b.add<Rigidbody>();
    b.add<SphereCollider>();
    auto& probe = b.add<ContactProbe>();
    // The object is captured by reference, which holds because the runtime owns it and the
    // callback lives on a component of that same object.
    probe.onEnter = [&b, this](Collider3D&) { runtime.destroy(b); };
    probes.push_back(&probe);
    balls.push_back(&b);
  }
  // The middle one is switched off instead, at once.
  probes[1]->onEnter = [b = balls[1]](Collider3D&) { b->setActive(false); };
  auto& zoneProbe = zone.add<ContactProbe>();
  steps(80);
  EXPECT_EQ(zoneProbe.count("trigger-enter:Ball0"), 1);
  EXPECT_EQ(zoneProbe.count("trigger-enter:Ball1"), 1);
  EXPECT_EQ(zoneProbe.count("trigger-exit:Ball1"), 1) << "switched off inside the zone: it left";
  // The zone is a trigger, so the balls may show up only as trigger calls, never as solid
  // contacts.
  EXPECT_EQ(zoneProbe.count("enter:Ball0") + zoneProbe.count("enter:Ball2"), 0);
  EXPECT_EQ(runtime.find("Ball0"), nullptr);
  EXPECT_EQ(runtime.find("Ball2"), nullptr);
}

TEST_F(Physics3DTest, ChildCollidersBelongToTheBodyAbove) {
  box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  Object& cart = runtime.createObject("Cart");
  cart.transform().localPosition = {0, 3, 0};
  // The cart stands on two wheels in one line, so without the lock it could tip over.
  cart.add<Rigidbody>().freezeRotation = AxisLock::all();
  auto& probe = cart.add<ContactProbe>();
  for (float x : {-1.5f, 1.5f}) {
    Object& wheel = runtime.createObject("Wheel", &cart);
    wheel.transform().localPosition = {x, -1, 0};
    wheel.add<SphereCollider>();
  }
  steps(80);
  // The wheels hang 1 unit below the cart's origin and their centres rest at 0.5, which puts the
  // cart at 1.5.
  EXPECT_NEAR(cart.transform().position().y, 1.5f, 0.05f) << "the wheels carry the cart";
  // Contacts are counted for each pair of colliders and not for each body, so the two wheels give
  // two enters.
  EXPECT_EQ(probe.count("enter:Ground"), 2) << "each wheel's contact reaches the body's object";
}

// Balls raining onto a ground and onto each other; `before` colliders are made and removed first,
// as earlier scenes do, so the slots the balls get are reused ones in another order.
std::vector<std::string> rainLog(int before) {
  // Each call builds its own runtime, so the logs being compared share no state.
  RuntimeOptions options;
  options.echoLog = false;
  Runtime runtime(options);
  Harness harness(runtime, kStep);
  std::vector<Object*> earlier;
  for (int i = 0; i < before; ++i) {
    earlier.push_back(&runtime.createObject("Earlier"));
    earlier.back()->add<SphereCollider>();
  }
  // The frame lets the earlier colliders take part in the simulation, and the one after the
  // destroy lets them leave it, before the ground and the balls are made.
  harness.frames(1);
  for (Object* object : earlier) runtime.destroy(*object);
  harness.frames(1);
  std::vector<std::string> log;
  struct Logger : Component {
    std::vector<std::string>* log = nullptr;
    void onCollisionEnter(const Collision3D& c) override {
      // An enter is written with ">" and an exit with "<", the receiver first, as in
      // "Ball3>Ground".
      log->push_back(object().name() + ">" + c.object().name());
    }
    void onCollisionExit(const Collision3D& c) override {
      log->push_back(object().name() + "<" + c.object().name());
    }
  };
  Object& ground = runtime.createObject("Ground");
  ground.add<BoxCollider>().size = {6, 1, 6};
  ground.add<Logger>().log = &log;
  for (int i = 0; i < 12; ++i) {
    Object& ball = runtime.createObject("Ball" + std::to_string(i));
    // Three columns at x = -0.7, 0 and 0.7, two rows at z = 0 and 0.5, and one ball for each unit
    // of height. Ball 4 starts at (0, 6, 0). The columns are close together, so the balls meet
    // each other as well as the ground.
    ball.transform().localPosition = {static_cast<float>(i % 3) * 0.7f - 0.7f, 2 + static_cast<float>(i),
                                      static_cast<float>(i % 2) * 0.5f};
    ball.add<Rigidbody>();
    ball.add<SphereCollider>();
    ball.add<Logger>().log = &log;
  }
  harness.frames(150);
  return log;
}

// The same scene gives the same callbacks in the same order in a fresh runtime, again, and in
// one that made and removed other colliders before it (a round after the menus and rounds
// before it, or the same round re-played in a fresh hub).
TEST(Physics3DOrderTest, CallbacksComeInTheSameOrderEveryRunWhateverCameBefore) {
  const auto fresh = rainLog(0);
  // Guards against comparing empty or trivial logs. Twelve balls touching the ground once each
  // would give 24 lines, as both sides log, so a longer log holds further contacts or exits.
  EXPECT_GT(fresh.size(), 24u);
  EXPECT_EQ(fresh, rainLog(0));
  // Forty earlier colliders are more than the 13 of the scene itself, so reused slots can serve
  // the whole scene.
  EXPECT_EQ(fresh, rainLog(40));
}

}  // namespace
}  // namespace engine
