/*
 * Pins down the order in which the runtime calls components and the moments at which objects
 * appear, switch and vanish. Probes and small local components append to a shared journal, and the
 * tests compare it with the expected sequence after running a set number of frames. Waking,
 * enabling and disabling are journalled at the call that causes them, while start and the update
 * steps need a frame. Destruction called without a delay only marks its target, so tests run a
 * frame before they expect Refs to be empty or slots to be reused.
 */
#include <gtest/gtest.h>

#include "engine/harness.h"
#include "tests/engine/probe.h"

namespace engine {
namespace {

using testing::Probe;
using Journal = std::vector<std::string>;

class LifecycleTest : public testing::StartedRuntimeTest {
 protected:
  // Probes get its address and add entries of the form "name.step", with "probe" as the name when
  // none is given.
  Journal journal;
};

TEST_F(LifecycleTest, FirstFrameRunsStepsInContractOrder) {
  // A fixed step of exactly one frame, so the first frame holds one fixed step.
  runtime.setFixedDeltaTime(1.0 / 60.0);
  runtime.createObject("probe").add<Probe>(&journal);
  harness.frames(1);
  Journal expected{"probe.awake",       "probe.onEnable", "probe.start",
                   "probe.fixedUpdate", "probe.update",   "probe.lateUpdate"};
  EXPECT_EQ(journal, expected);
}

TEST_F(LifecycleTest, RoutinesAndCallsRunBetweenUpdateAndLateUpdate) {
  struct Timed : Component {
    Journal* journal;
    explicit Timed(Journal* j) : journal(j) {}
    void start() override {
      // A delay of 0 does not mean at once: the call, made in start, runs after the update of the
      // same frame.
      invoke(
          "call", [this] { journal->push_back("invoke"); }, 0);
      startRoutine(run());
    }
    Routine run() {
      // Puts the rest of the routine off to the second frame, where it runs after update.
      co_await nextFrame();
      journal->push_back("routine");
    }
    void update() override { journal->push_back("update"); }
    void lateUpdate() override { journal->push_back("lateUpdate"); }
  };
  runtime.createObject("timed").add<Timed>(&journal);
  harness.frames(2);
  // Frame one gives update, invoke, lateUpdate; frame two gives update, routine, lateUpdate.
  Journal expected{"update", "invoke", "lateUpdate", "update", "routine", "lateUpdate"};
  EXPECT_EQ(journal, expected);
}

TEST_F(LifecycleTest, AwakeOfABuildRunsAfterTheBuilderSetTheFields) {
  struct Configured : Component {
    int value = 0;
    // Starts at -1 so that an awake that never ran can be told from one that read the field's
    // default of 0.
    int seenInAwake = -1;
    void awake() override { seenInAwake = value; }
  };
  Configured* made = nullptr;
  // Inside the build, add does not wake the component yet; awake waits until the function has
  // returned, and so reads 7 and not 0.
  runtime.build([&] {
    made = &runtime.createObject("configured").add<Configured>();
    made->value = 7;
  });
  EXPECT_EQ(made->seenInAwake, 7);
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivationAndGetsNoCallsBefore) {
  Object& object = runtime.createObject("sleeper");
  // Switched off before the probe is added, since adding to an active object wakes the component
  // straight away.
  object.setActive(false);
  object.add<Probe>(&journal);
  harness.frames(2);
  EXPECT_TRUE(journal.empty());
  object.setActive(true);
  harness.frames(1);
  // Only the first three entries are checked, because the update steps of the same frame follow
  // them.
  ASSERT_GE(journal.size(), 3u);
  EXPECT_EQ(journal[0], "probe.awake");
  EXPECT_EQ(journal[1], "probe.onEnable");
  EXPECT_EQ(journal[2], "probe.start");
  journal.clear();
  object.setActive(false);
  // No frame runs in between: onDisable comes from within setActive.
  EXPECT_EQ(journal, Journal{"probe.onDisable"});
}

TEST_F(LifecycleTest, ChildFollowsParentActivity) {
  Object& parent = runtime.createObject("parent");
  Object& child = runtime.createObject("child", &parent);
  child.add<Probe>(&journal);
  parent.setActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  // The child's own flag stays on; only the parent holds it inactive, and so switching the parent
  // back is enough to revive it.
  EXPECT_TRUE(child.activeSelf());
  EXPECT_EQ(runtime.find("child"), nullptr);
  parent.setActive(true);
  EXPECT_EQ(runtime.find("child"), &child);
  // Awake appears once, although the child is enabled twice. No frame runs, so there is no start
  // either.
  EXPECT_EQ(journal, (Journal{"probe.awake", "probe.onEnable", "probe.onDisable", "probe.onEnable"}));
}

TEST_F(LifecycleTest, ComponentsMadeDuringUpdateWaitForTheNextFrame) {
  struct Spawner : Component {
    Journal* journal;
    bool spawned = false;
    explicit Spawner(Journal* j) : journal(j) {}
    void update() override {
      // Spawns once only, so the second frame's last entry belongs to the one late probe.
      if (spawned) return;
      spawned = true;
      runtime().createObject("late").add<Probe>(journal, "late");
    }
  };
  runtime.createObject("spawner").add<Spawner>(&journal);
  harness.frames(1);
  // Waking and enabling happen inside add, but even lateUpdate of the spawning frame passes the
  // new component by.
  EXPECT_EQ(journal, (Journal{"late.awake", "late.onEnable"}));
  harness.frames(1);
  EXPECT_EQ(journal.back(), "late.lateUpdate");
}

TEST_F(LifecycleTest, ObjectsSwitchedDuringTheUpdateWalkFollowCreationOrder) {
  // From its update, a switcher turns on an object made before it (its update is already past)
  // and one made after it (reached later in the same walk), and turns off one made after it.
  struct Switcher : Component {
    Object* earlier = nullptr;
    Object* later = nullptr;
    Object* doomed = nullptr;
    bool armed = false;
    void update() override {
      if (!armed) return;
      armed = false;
      earlier->setActive(true);
      later->setActive(true);
      doomed->setActive(false);
    }
  };
  runtime.setFixedDeltaTime(1.0);  // no fixed steps in these frames
  Object& earlier = runtime.createObject("earlier");
  earlier.add<Probe>(&journal, "earlier");
  auto& switcher = runtime.createObject("switcher").add<Switcher>();
  Object& later = runtime.createObject("later");
  // Inactive before its probe is added, so its awake is still to come when the switcher turns it
  // on.
  later.setActive(false);
  later.add<Probe>(&journal, "later");
  Object& doomed = runtime.createObject("doomed");
  doomed.add<Probe>(&journal, "doomed");
  switcher.earlier = &earlier;
  switcher.later = &later;
  switcher.doomed = &doomed;
  // Gets the starts of the earlier and doomed probes out of the way while the switcher is not yet
  // armed.
  harness.frames(1);
  earlier.setActive(false);
  switcher.armed = true;
  // Also drops the onDisable entry that switching off the earlier object has just made.
  journal.clear();
  harness.frames(1);
  // The first four entries come from inside the switcher's update. The walk then reaches the later
  // object, which starts and updates at once. The earlier one has missed its update but still gets
  // lateUpdate, and the doomed one gets neither.
  Journal expected{"earlier.onEnable", "later.awake",  "later.onEnable",     "doomed.onDisable",
                   "later.start",      "later.update", "earlier.lateUpdate", "later.lateUpdate"};
  EXPECT_EQ(journal, expected);
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrame) {
  struct Destroyer : Component {
    Ref<Object> target;
    bool stillThereInLateUpdate = false;
    void update() override {
      if (target) runtime().destroy(*target);
    }
    // Records whether the Ref still finds the victim after the mark, later in the same frame.
    void lateUpdate() override { stillThereInLateUpdate = static_cast<bool>(target); }
  };
  // The destroyer updates first, so the victim is marked before its own update.
  auto& destroyer = runtime.createObject("destroyer").add<Destroyer>();
  Object& victim = runtime.createObject("victim");
  victim.add<Probe>(&journal);
  destroyer.target = &victim;
  Ref<Object> victimRef = &victim;
  harness.frames(1);
  EXPECT_TRUE(destroyer.stillThereInLateUpdate);
  EXPECT_FALSE(victimRef);
  EXPECT_EQ(journal.back(), "probe.onDestroy");
  // Marked objects get no calls after the mark: no update of the victim this frame.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "probe.update"), 0);
}

TEST_F(LifecycleTest, AReusedSlotDoesNotReviveOldRefs) {
  Object& first = runtime.createObject("first");
  // The ids are copied as values because the object and its component are gone when they are
  // compared.
  const Id firstId = first.id();
  const Id firstComponentId = first.add<Probe>(&journal).id();
  Ref<Object> ref = &first;
  Ref<Probe> componentRef = first.get<Probe>();
  runtime.destroy(first);
  harness.frames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(componentRef);
  // The next object and component take the freed slots, under a new generation.
  Object& second = runtime.createObject("second");
  const Id secondComponentId = second.add<Probe>(&journal).id();
  // An id is a slot index plus a generation. The index comes back with the reuse, so only the
  // changed generation keeps the old Refs from finding the new object.
  EXPECT_EQ(second.id().index, firstId.index);
  EXPECT_NE(second.id().generation, firstId.generation);
  EXPECT_EQ(secondComponentId.index, firstComponentId.index);
  EXPECT_NE(secondComponentId.generation, firstComponentId.generation);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(componentRef);
  EXPECT_EQ(Ref<Object>(&second).get(), &second);
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsItsObject) {
  Object& holder = runtime.createObject("holder");
  auto& probe = holder.add<Probe>(&journal);
  // Given a component instead of an object, destroy removes just that component.
  runtime.destroy(probe);
  harness.frames(1);
  EXPECT_EQ(holder.get<Probe>(), nullptr);
  EXPECT_EQ(runtime.find("holder"), &holder);
  // Marked before its first frame: it never starts.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "probe.start"), 0);
}

TEST_F(LifecycleTest, DelayedDestructionWaitsOnTheScaledClock) {
  Object& object = runtime.createObject("timed");
  Ref<Object> ref = &object;
  runtime.destroy(object, 1.0);
  harness.seconds(0.5);
  EXPECT_TRUE(ref);
  runtime.setTimeScale(0);
  // These five seconds add nothing to the scaled clock, which stays at 0.5 of the 1.0 needed.
  harness.seconds(5);
  EXPECT_TRUE(ref) << "a destruction timer must stand still at time scale 0";
  runtime.setTimeScale(1);
  // Brings the scaled total to 1.01 seconds, just past the delay of 1.0.
  harness.seconds(0.51);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingAParentDisablesThenDestroysTopDownAndFreesTheWholeSubtree) {
  Object& parent = runtime.createObject("parent");
  parent.add<Probe>(&journal, "parent");
  Object& child = runtime.createObject("child", &parent);
  child.add<Probe>(&journal, "child");
  runtime.createObject("grandchild", &child).add<Probe>(&journal, "grandchild");
  Ref<Object> childRef = &child;
  // Drops the awake and onEnable entries made while the tree was built. No frame has run, so there
  // are no others.
  journal.clear();
  // Only the parent is marked; its descendants go with it.
  runtime.destroy(parent);
  harness.frames(1);
  EXPECT_FALSE(childRef);
  // Every onDisable first, then every onDestroy, each parent before its children.
  const Journal expected{"parent.onDisable", "child.onDisable", "grandchild.onDisable",
                         "parent.onDestroy", "child.onDestroy", "grandchild.onDestroy"};
  EXPECT_EQ(journal, expected);
  EXPECT_EQ(runtime.liveObjectCount(), 0u);
}

}  // namespace
}  // namespace engine
