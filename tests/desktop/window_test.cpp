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
