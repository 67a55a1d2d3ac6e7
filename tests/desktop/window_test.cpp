// The window loop on SDL's offscreen video driver: it starts the hub, runs real frames, shakes
// on vibration and stops when the window is closed, leaving nothing attached to the runtime.
#include "desktop/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/event_router.h"
#include "engine/component.h"
#include "platform/device/local_device.h"
#include "tests/desktop/desktop_fixture.h"

namespace desktop::test {
namespace {

// Vibrates the device in its second frame and closes the window after a few frames, as a player
// would by clicking the window's close box.
class CloseAfterFrames : public engine::Component {
 public:
  platform::LocalDevice* device = nullptr;
  int framesSeen = 0;

  void update() override {
    ++framesSeen;
    if (framesSeen == 2 && device) device->vibrate();
    if (framesSeen == 8) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }
};

TEST(Window, RunsTheHubUntilClosed) {
  useHeadlessSdl();
  std::string reason;
  ASSERT_TRUE(displayAvailable(reason)) << reason;

  HubWithOverlay hub;
  engine::Runtime& runtime = hub.runtime();
  platform::LocalDevice& device = hub.services().device();
  runtime.start();
  engine::Object& closer = runtime.createObject("Closer");
  runtime.keepAcrossLoads(closer);
  auto& close = closer.add<CloseAfterFrames>();
  close.device = &device;

  EXPECT_EQ(runWindow(runtime, hub.ads(), &device, WindowOptions{360, 640}), 0);
  EXPECT_GE(close.framesSeen, 8);
  EXPECT_EQ(runtime.activeSceneName(), "MainMenu") << "the hub's first scene hands over to the Lanedash menu";
  EXPECT_TRUE(runtime.log().contains("Drawing with SDL's software renderer"));
  EXPECT_TRUE(runtime.log().contains("Vibrate"));

  // The window's renderer, sound and shake are gone: the runtime and the device run on without them.
  EXPECT_EQ(runtime.audioSink(), nullptr);
  device.vibrate();
  hub.frames(3);
}

}  // namespace
}  // namespace desktop::test

namespace desktop::test {
namespace {

// Sets or clears environment variables for one test and puts them back afterwards.
class ScopedEnvironment {
 public:
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// SDL would fall back on its off-screen driver; without a screen that is no window for a player.
TEST(Window, NoDisplayIsReportedUnlessOffScreenDrawingIsAskedFor) {
  ScopedEnvironment environment;
  environment.set("DISPLAY", nullptr);
  environment.set("WAYLAND_DISPLAY", nullptr);
  environment.set("SDL_VIDEODRIVER", nullptr);
  std::string reason;
  EXPECT_FALSE(displayAvailable(reason));
  EXPECT_NE(reason.find("DISPLAY"), std::string::npos) << reason;

  environment.set("SDL_VIDEODRIVER", "offscreen");
  reason.clear();
  EXPECT_TRUE(displayAvailable(reason)) << reason;
}

}  // namespace
}  // namespace desktop::test

#include <chrono>
#include <thread>

#include "desktop/window_activity.h"
#include "desktop/window_fit.h"

namespace desktop::test {
namespace {

TEST(WindowFit, LargestPortraitWindowThatFitsTheUsableAreaCentred) {
  struct Case {
    const char* display;
    int x, y, width, height;  // usable area
    WindowFrame frame;
    WindowPlacement expected;
  };
  const Case cases[] = {
      // A laptop with a 28-pixel panel and a 30-pixel title bar: the whole frame is on screen.
      {"1366 x 768 laptop", 0, 0, 1366, 740, {30, 0, 0, 0}, {485, 33, 396, 704}},
      {"1920 x 1080 with a panel", 0, 40, 1920, 1040, {}, {667, 40, 585, 1040}},
      {"portrait monitor", 0, 0, 1080, 1920, {}, {0, 0, 1080, 1920}},
      {"second display to the right", 1920, 0, 1280, 1024, {24, 2, 2, 2}, {2281, 27, 558, 992}},
      {"tiny screen: the top stays on it", 0, 0, 200, 200, {}, {10, 0, 180, 320}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    WindowPlacement placed = fitPortraitWindow({c.x, c.y, c.width, c.height}, c.frame);
    EXPECT_EQ(placed.width * 16, placed.height * 9) << "portrait 9:16";
    EXPECT_EQ(placed.x, c.expected.x);
    EXPECT_EQ(placed.y, c.expected.y);
    EXPECT_EQ(placed.width, c.expected.width);
    EXPECT_EQ(placed.height, c.expected.height);
  }
}

// The frame is centred with the window: a title bar and a thicker bottom edge (as openbox
// draws them) move the inside down by half their difference, never by a whole title bar.
TEST(WindowFit, AWindowOfAGivenSizeIsCentredWithItsFrame) {
  const ScreenArea laptop{0, 0, 1366, 768};
  struct Case {
    const char* what;
    int width, height;
    WindowFrame frame;
    int x, y;
  };
  const Case cases[] = {
      {"no frame", 396, 704, {}, 485, 32},
      {"title bar and edges", 396, 704, {20, 1, 5, 1}, 485, 39},
      {"wide frame", 396, 704, {30, 4, 4, 4}, 485, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowPlacement placed = centreWindow(laptop, c.width, c.height, c.frame);
    EXPECT_EQ(placed.x, c.x);
    EXPECT_EQ(placed.y, c.y);
    EXPECT_EQ(placed.width, c.width);
    EXPECT_EQ(placed.height, c.height);
    const int spaceAbove = placed.y - c.frame.top - laptop.y;
    const int spaceBelow = laptop.y + laptop.height - (placed.y + placed.height + c.frame.bottom);
    EXPECT_LE(std::abs(spaceAbove - spaceBelow), 1);
  }

  // Taller than the screen: the title bar stays on it.
  const WindowPlacement tall = centreWindow(laptop, 540, 960, {20, 1, 5, 1});
  EXPECT_EQ(tall.x, 413);
  EXPECT_EQ(tall.y, 20);
}

SDL_Event windowEvent(SDL_WindowEventID id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = id;
  return event;
}

// Minimises the window in its third frame, has it restored 400 ms later from another thread,
// and closes it a few frames after that; records when each frame ran.
class MinimiseAndRestore : public engine::Component {
 public:
  std::vector<Uint64> frameTimes;
  std::thread restorer;

  void update() override {
    frameTimes.push_back(SDL_GetTicks64());
    if (frameTimes.size() == 3) {
      SDL_Event minimized = windowEvent(SDL_WINDOWEVENT_MINIMIZED);
      SDL_PushEvent(&minimized);
      restorer = std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        SDL_Event restored = windowEvent(SDL_WINDOWEVENT_RESTORED);
        SDL_PushEvent(&restored);
      });
    }
    if (frameTimes.size() == 8) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }
};

TEST(Window, DrawsNoFramesWhileMinimised) {
  useHeadlessSdl();
  HubWithOverlay hub;
  engine::Runtime& runtime = hub.runtime();
  runtime.start();
  engine::Object& probe = runtime.createObject("Probe");
  runtime.keepAcrossLoads(probe);
  auto& frames = probe.add<MinimiseAndRestore>();
  EXPECT_EQ(runWindow(runtime, hub.ads(), nullptr, WindowOptions{360, 640}), 0);
  if (frames.restorer.joinable()) frames.restorer.join();
  ASSERT_EQ(frames.frameTimes.size(), 8u);
  // One long wait, from the minimising to the restoring, and no frame in it.
  Uint64 longest = 0;
  for (std::size_t i = 1; i < frames.frameTimes.size(); ++i) {
    longest = std::max(longest, frames.frameTimes[i] - frames.frameTimes[i - 1]);
  }
  EXPECT_GE(longest, 350u);
}

TEST(WindowActivity, DrawsUnlessMinimisedOrUnfocusedBehindAStillGame) {
  WindowActivity activity;
  EXPECT_TRUE(activity.drawing(1));
  activity.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_TRUE(activity.drawing(1)) << "a game still running is drawn until it pauses";
  EXPECT_FALSE(activity.drawing(0)) << "paused behind a panel, without focus";
  activity.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_TRUE(activity.drawing(0));
  activity.handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
  EXPECT_FALSE(activity.drawing(1));
  activity.handle(windowEvent(SDL_WINDOWEVENT_RESTORED));
  EXPECT_TRUE(activity.drawing(1));
}

// Which window events send the game to the background (silent) and bring it back.
TEST(WindowActivity, MinimisedHiddenOrUnfocusedIsTheBackground) {
  const struct {
    SDL_WindowEventID event;
    bool backgrounded;
  } steps[] = {{SDL_WINDOWEVENT_MINIMIZED, true},  {SDL_WINDOWEVENT_RESTORED, false},
               {SDL_WINDOWEVENT_FOCUS_LOST, true}, {SDL_WINDOWEVENT_FOCUS_GAINED, false},
               {SDL_WINDOWEVENT_HIDDEN, true},     {SDL_WINDOWEVENT_SHOWN, false},
               {SDL_WINDOWEVENT_MINIMIZED, true},  {SDL_WINDOWEVENT_FOCUS_GAINED, false}};
  WindowActivity activity;
  EXPECT_FALSE(activity.backgrounded());
  for (const auto& step : steps) {
    activity.handle(windowEvent(step.event));
    EXPECT_EQ(activity.backgrounded(), step.backgrounded) << "after window event " << step.event;
  }
}

}  // namespace
}  // namespace desktop::test
