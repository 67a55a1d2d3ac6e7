/*
 * Makes calls the engine must refuse and checks both the refusal and what is left behind. Bad
 * steps, scales, frame times and scenes run from a table of cases, and bad parents from a second
 * table on one small tree. In both, kChecksAbort chooses between expecting a death and reading the
 * log and state after the call. Empty references come last and have no logging branch.
 */
#include "engine/check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "tests/engine/probe.h"

namespace engine {
namespace {

// Broken preconditions of the engine's calls: in debug and sanitizer builds each aborts with its
// message; in release builds each writes the message once and leaves the runtime as it was.
class CheckTest : public testing::StartedRuntimeTest {
 protected:
  // In this style googletest runs the test binary again for each death check, so the child repeats
  // the test from its start up to the checked statement. The setup before such a statement must
  // therefore give the same result each time.
  CheckTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// One forbidden call with its expected message, and a test of the state that the call would have
// altered. That last test is used only where checks log, because an aborting call runs in a child
// process.
struct Misuse {
  const char* what;
  std::function<void(Runtime&)> call;
  const char* message;  // also a death-test pattern: no pattern characters
  std::function<bool(const Runtime&)> unchanged;
};

// NaN makes every ordered comparison false, so a check that only asks whether a value is too small
// or too large lets it through; hence its own rows.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST_F(CheckTest, BrokenPreconditionsAbortOrAreLoggedAndChangeNothing) {
  auto stepStays = [](const Runtime& r) { return r.fixedDeltaTime() == 1.0 / 50.0; };
  auto scaleStays = [](const Runtime& r) { return r.timeScale() == 1.0; };
  auto sceneStays = [](const Runtime& r) { return !r.sceneLoadPending() && r.activeSceneName() == "Empty"; };
  // Holds only while no frame has run, so nothing in this test may step the runtime before the NaN
  // row.
  auto clockStays = [](const Runtime& r) { return r.frameCount() == 0 && r.time() == 0; };
  const Misuse cases[] = {
      {"zero step", [](Runtime& r) { r.setFixedDeltaTime(0); }, "is outside 0.001 to 1 s", stepStays},
      {"negative step", [](Runtime& r) { r.setFixedDeltaTime(-0.02); }, "is outside 0.001 to 1 s", stepStays},
      {"step of NaN", [](Runtime& r) { r.setFixedDeltaTime(kNaN); }, "is outside 0.001 to 1 s", stepStays},
      {"endless step", [](Runtime& r) { r.setFixedDeltaTime(kInfinity); }, "is outside 0.001 to 1 s",
       stepStays},
      {"negative scale", [](Runtime& r) { r.setTimeScale(-1); }, "is outside 0 to 100", scaleStays},
      {"scale of NaN", [](Runtime& r) { r.setTimeScale(kNaN); }, "is outside 0 to 100", scaleStays},
      {"huge scale", [](Runtime& r) { r.setTimeScale(1e6); }, "is outside 0 to 100", scaleStays},
      {"frame of NaN", [](Runtime& r) { r.frame(kNaN); }, "frame time that is not a number", clockStays},
      {"unknown scene", [](Runtime& r) { r.loadScene("Nowhere"); },
       "Scene 'Nowhere' is not in the build list", sceneStays},
      {"unknown index", [](Runtime& r) { r.loadScene(3); }, "Scene index 3 is not in the build list",
       sceneStays},
  };
  for (const Misuse& misuse : cases) {
    SCOPED_TRACE(misuse.what);
    if constexpr (kChecksAbort) {
      EXPECT_DEATH(misuse.call(runtime), misuse.message);
    } else {
      // Empties the log so that the single line expected below can only come from this call.
      runtime.log().clear();
      misuse.call(runtime);
      ASSERT_EQ(runtime.log().lines().size(), 1u);
      EXPECT_EQ(runtime.log().lines()[0].level, base::LogLevel::Error);
      EXPECT_NE(runtime.log().lines()[0].text.find(misuse.message), std::string::npos);
      EXPECT_TRUE(misuse.unchanged(runtime));
    }
  }
}

TEST_F(CheckTest, AParentCycleOrADoomedParentIsRefusedAndTheTreeStaysWhole) {
  Object& root = runtime.createObject("root");
  Object& child = runtime.createObject("child", &root);
  Object& grandchild = runtime.createObject("grandchild", &child);
  Object& doomed = runtime.createObject("doomed");
  // Marked but still alive: no frame runs before the table is done, so the pointer to it in the
  // last row stays valid.
  runtime.destroy(doomed);
  struct Case {
    Object* object;
    Object* newParent;
    const char* message;
  };
  // An object is offered itself, then a descendant two levels down, then its direct child. Going
  // up from grandchild meets child and then root, so each of these would close a loop.
  const Case cases[] = {
      {&root, &root, "Object 'root' cannot become a child of 'root'"},
      {&root, &grandchild, "Object 'root' cannot become a child of 'grandchild'"},
      {&child, &grandchild, "Object 'child' cannot become a child of 'grandchild'"},
      {&child, &doomed, "it is marked for destruction"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    if constexpr (kChecksAbort) {
      EXPECT_DEATH(c.object->setParent(c.newParent), c.message);
    } else {
      runtime.log().clear();
      c.object->setParent(c.newParent);
      EXPECT_TRUE(runtime.log().contains(c.message));
      // The rows share one tree, so a link changed by one refused call would also spoil the rows
      // after it.
      EXPECT_EQ(root.parent(), nullptr);
      EXPECT_EQ(child.parent(), &root);
      EXPECT_EQ(grandchild.parent(), &child);
    }
  }
  // The tree still has a root: both walks up and the destruction of the whole tree end.
  EXPECT_FALSE(grandchild.persistent());
  // The children go with root, and doomed, marked earlier, goes in the same frame, which brings
  // the count to 0.
  runtime.destroy(root);
  harness.frames(1);
  EXPECT_EQ(runtime.liveObjectCount(), 0u);
}

TEST_F(CheckTest, AnEmptyRefAbortsWhenDereferencedInEveryBuild) {
  Ref<Object> never;
  EXPECT_DEATH((void)never->name(), "An empty Ref was dereferenced");
  Object& gone = runtime.createObject("gone");
  // Taken while the object lives. Once the frame below has removed it, the Ref must read as empty
  // instead of pointing at freed memory; this one is tried through * and the one above through ->.
  Ref<Object> stale = &gone;
  runtime.destroy(gone);
  harness.frames(1);
  EXPECT_DEATH((void)(*stale).name(), "An empty Ref was dereferenced");
}

}  // namespace
}  // namespace engine
