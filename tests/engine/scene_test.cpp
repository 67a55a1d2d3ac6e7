/*
 * Checks how the runtime loads and unloads scenes, which objects its queries find, and how
 * siblings, templates and transforms behave. The fixture registers two scenes and starts the
 * runtime, so each SceneTest begins with First already built. A load is only a request until a
 * frame has run, so the tests step one frame before they look at the outcome. The TransformTest
 * cases need no scene and work on a runtime they never start.
 */
#include <gtest/gtest.h>

#include "engine/harness.h"
#include "tests/engine/probe.h"

namespace engine {
namespace {

using testing::Probe;
using testing::quietOptions;

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() : runtime(quietOptions()), harness(runtime) {
    // Both scenes build exactly one object tagged Thing, so a count of that tag shows whether the
    // old scene's object really went away.
    runtime.scenes().add("First", [](Runtime& rt) {
      rt.createObject("first-thing").setTag("Thing");
      Object& keeper = rt.createObject("keeper");
      rt.keepAcrossLoads(keeper);
      // Created under the keeper after it was marked and not marked itself, so it can outlive the
      // scene only through its parent.
      rt.createObject("keeper-child", &keeper);
    });
    runtime.scenes().add("Second", [](Runtime& rt) { rt.createObject("second-thing").setTag("Thing"); });
    runtime.start();
  }
  Runtime runtime;
  Harness harness;
};

TEST_F(SceneTest, LoadUnloadsSceneObjectsAndKeepsPersistentOnes) {
  EXPECT_EQ(runtime.activeSceneName(), "First");
  Ref<Object> sceneThing = runtime.find("first-thing");
  Ref<Object> keeper = runtime.find("keeper");
  ASSERT_TRUE(sceneThing);
  runtime.loadScene("Second");
  harness.frames(1);
  EXPECT_EQ(runtime.activeSceneName(), "Second");
  EXPECT_EQ(runtime.activeSceneIndex(), 1);
  EXPECT_FALSE(sceneThing) << "a Ref reads empty once its scene is unloaded";
  EXPECT_TRUE(keeper);
  EXPECT_NE(runtime.find("keeper-child"), nullptr) << "a persistent object keeps its children";
  EXPECT_NE(runtime.find("second-thing"), nullptr);

  // Loading First again runs its builder again, which makes a second keeper beside the surviving
  // one. The Ref still has to hold the original, and the single Thing is the new first-thing.
  runtime.loadScene(0);
  harness.frames(1);
  EXPECT_EQ(runtime.findAllWithTag("Thing").size(), 1u);
  EXPECT_TRUE(keeper);
}

TEST_F(SceneTest, LoadRequestedMidFrameHappensAtTheEndOfIt) {
  // The requester is gone after the load, so it reports into the test's own variable.
  struct Requester : Component {
    bool* sawSecondInLateUpdate = nullptr;
    void update() override { runtime().loadScene("Second"); }
    void lateUpdate() override { *sawSecondInLateUpdate = runtime().activeSceneName() == "Second"; }
  };
  // Starts as true so that the test also fails if lateUpdate never runs. The pointer to it must be
  // set before the first frame, because lateUpdate writes through it without a check.
  bool sawSecondInLateUpdate = true;
  auto& requester = runtime.createObject("requester").add<Requester>();
  requester.sawSecondInLateUpdate = &sawSecondInLateUpdate;
  Ref<Requester> ref = &requester;
  harness.frames(1);
  EXPECT_EQ(runtime.activeSceneName(), "Second");
  EXPECT_FALSE(ref) << "the requester belonged to the unloaded scene";
  EXPECT_FALSE(sawSecondInLateUpdate) << "it ran the whole frame in the old scene";
}

TEST_F(SceneTest, UnloadCallsOnDestroyOfSceneComponents) {
  std::vector<std::string> journal;
  // The probe writes to a local that dies before the fixture's runtime. The reload destroys the
  // probe within the test, so no lifecycle call reaches the journal later.
  runtime.createObject("probe").add<Probe>(&journal);
  runtime.reloadScene();
  harness.frames(1);
  EXPECT_EQ(journal.back(), "probe.onDestroy");
}

TEST_F(SceneTest, QueriesSeeActiveObjectsOnly) {
  Object* thing = runtime.find("first-thing");
  ASSERT_NE(thing, nullptr);
  thing->setActive(false);
  EXPECT_EQ(runtime.find("first-thing"), nullptr);
  EXPECT_TRUE(runtime.findAllWithTag("Thing").empty());
  thing->setActive(true);
  EXPECT_EQ(runtime.findWithTag("Thing"), thing);
}

TEST_F(SceneTest, SiblingOrderCanBeChanged) {
  Object& parent = runtime.createObject("parent");
  Object& a = runtime.createObject("a", &parent);
  Object& b = runtime.createObject("b", &parent);
  Object& c = runtime.createObject("c", &parent);
  c.setAsFirstSibling();
  EXPECT_EQ(parent.children(), (std::vector<Object*>{&c, &a, &b}));
  // The index is the place in the resulting list: with a taken out, c and b remain, and a goes in
  // at 2, behind both.
  a.setSiblingIndex(2);
  EXPECT_EQ(parent.children(), (std::vector<Object*>{&c, &b, &a}));
  EXPECT_EQ(b.siblingIndex(), 1);
  b.setParent(nullptr);
  EXPECT_EQ(parent.children().size(), 2u);
  EXPECT_EQ(runtime.roots().back(), &b);
}

TEST_F(SceneTest, TemplatesAreCopiedAtAPositionUnderAParent) {
  struct Marker : Component {
    int value = 0;
    // Tells three outcomes apart: -1 means awake never ran, 0 that it ran before the template's
    // builder set the value, 3 that it ran afterwards.
    int awakeValue = -1;
    void awake() override { awakeValue = value; }
  };
  Template block{"block", [](Object& o) {
                   o.add<Marker>().value = 3;
                   o.setTag("Obstacle");
                 }};
  Object& parent = runtime.createObject("field");
  parent.transform().localPosition = {10, 0, 0};
  // The position given is in world space, not relative to the parent: 12 with the field at 10
  // leaves a local x of 2.
  Object& copy = runtime.instantiate(block, {12, 5, 0}, Quat::euler(0, 0, 90), &parent);
  EXPECT_EQ(copy.parent(), &parent);
  EXPECT_NEAR(copy.transform().position().x, 12, 1e-5);
  EXPECT_NEAR(copy.transform().localPosition.x, 2, 1e-5);
  EXPECT_NEAR(copy.transform().angleZ(), 90, 1e-4);
  EXPECT_EQ(copy.get<Marker>()->awakeValue, 3);
  EXPECT_EQ(runtime.findAllWithTag("Obstacle").size(), 1u);
}

TEST(TransformTest, ChildFollowsParentTurnAndEulerRoundTrips) {
  Runtime runtime(quietOptions());
  Object& parent = runtime.createObject("parent");
  Object& child = runtime.createObject("child", &parent);
  child.transform().localPosition = {1, 0, 0};
  parent.transform().setAngleZ(90);
  Vec3 p = child.transform().position();
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.y, 1, 1e-5);
  Vec3 angles = Quat::euler(30, 45, 60).eulerAngles();
  EXPECT_NEAR(angles.x, 30, 1e-3);
  EXPECT_NEAR(angles.y, 45, 1e-3);
  EXPECT_NEAR(angles.z, 60, 1e-3);
}

// Moving an object under another while keeping its world pose keeps all of it: where it stands,
// how it is turned and how big it is drawn, whatever the scales of the old and the new parent.
TEST(TransformTest, ReparentingKeepingTheWorldPoseKeepsTheWorldScale) {
  struct Case {
    const char* what;
    Vec3 oldParentScale, newParentScale, ownScale;
    float newParentAngle;
  };
  const Case cases[] = {
      {"from the top level under a scaled parent", {1, 1, 1}, {1.6f, 0.6f, 1}, {1.6f, 0.6f, 1}, 0},
      {"from a scaled parent to an unscaled one", {2, 3, 1}, {1, 1, 1}, {1, 1, 1}, 0},
      {"between two scaled parents", {2, 2, 2}, {0.5f, 4, 1}, {1.5f, 1, 1}, 0},
      {"under a turned parent scaled alike on both axes", {1, 1, 1}, {2, 2, 1}, {1, 3, 1}, 90},
  };
  for (const Case& c : cases) {
    Runtime runtime(quietOptions());
    Object& oldParent = runtime.createObject("old");
    oldParent.transform().localScale = c.oldParentScale;
    oldParent.transform().localPosition = {1, 2, 0};
    Object& newParent = runtime.createObject("new");
    newParent.transform().localScale = c.newParentScale;
    newParent.transform().localPosition = {-4, 1, 0};
    newParent.transform().setAngleZ(c.newParentAngle);
    Object& child = runtime.createObject("child", &oldParent);
    child.transform().localScale = c.ownScale;
    child.transform().localPosition = {3, -1, 0};
    child.transform().setAngleZ(30);
    const WorldPose before = child.transform().worldPose();

    // In the turned case the child stands at (1 + 3, 2 - 1) = (4, 1), which is (8, 0) away from
    // the new parent. Undoing the 90 degree turn gives (0, -8), and dividing by the scale of 2
    // gives the local position (0, -4). The scale (1, 3, 1) becomes (0.5, 1.5, 1) locally.
    child.setParent(&newParent, true);
    const WorldPose after = child.transform().worldPose();
    EXPECT_EQ(child.parent(), &newParent) << c.what;
    for (int axis = 0; axis < 3; ++axis) {
      // Reads y and z as the elements after x, which relies on Vec3 holding three adjacent floats
      // in that order.
      EXPECT_NEAR((&after.position.x)[axis], (&before.position.x)[axis], 1e-4) << c.what << " axis " << axis;
    }
    EXPECT_NEAR(child.transform().angleZ(), 30, 1e-3) << c.what;
    EXPECT_NEAR(after.scale.x, before.scale.x, 1e-5) << c.what;
    EXPECT_NEAR(after.scale.y, before.scale.y, 1e-5) << c.what;
    EXPECT_NEAR(after.scale.z, before.scale.z, 1e-5) << c.what;

    // Without keeping the world pose, the local values stay as they were.
    const Vec3 local = child.transform().localScale;
    child.setParent(&oldParent, false);
    EXPECT_EQ(child.transform().localScale, local) << c.what;
  }
}

}  // namespace
}  // namespace engine
