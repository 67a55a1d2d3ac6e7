#include "desktop/window.h"

#include <SDL.h>

#include <memory>
#include <utility>

#include "desktop/ad_overlay.h"
#include "desktop/event_router.h"
#include "desktop/frame_pacer.h"
#include "desktop/renderer.h"
#include "desktop/sdl_audio_sink.h"
#include "engine/runtime.h"
#include "engine/ui/ui_system.h"
#include "platform/device/device.h"

namespace desktop {

namespace {

constexpr const char* kTitle = "Arcade Hub";

// How long the picture shakes for each kind of feedback a phone would give by hand.
double shakeSeconds(platform::Feedback feedback) {
  switch (feedback) {
    case platform::Feedback::Vibration:
      return 0.3;
    case platform::Feedback::HapticSuccess:
      return 0.12;
    case platform::Feedback::HapticFailure:
      return 0.25;
  }
  return 0;
}

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};

// SDL's video and events for as long as the window is open.
class VideoSession {
 public:
  VideoSession() : ok_(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {}
  ~VideoSession() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  VideoSession(const VideoSession&) = delete;
  VideoSession& operator=(const VideoSession&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// A renderer on the graphics card with vsync if there is one, else SDL's software renderer.
std::unique_ptr<SDL_Renderer, RendererDeleter> makeRenderer(SDL_Window& window, engine::Log& log) {
  SDL_Renderer* renderer =
      SDL_CreateRenderer(&window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(&window, -1, SDL_RENDERER_SOFTWARE);
  SDL_RendererInfo info{};
  if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
    bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    log.info(std::string("Drawing with SDL's ") + info.name + " renderer" + (vsync ? " at vsync" : ""));
  }
  return std::unique_ptr<SDL_Renderer, RendererDeleter>(renderer);
}

// The on-screen keyboard (and the desktop's text input) is on only while a text field has
// the focus, as on a phone.
void followTextFocus(engine::Runtime& runtime) {
  bool wanted = runtime.ui().focused() != nullptr;
  if (wanted && !SDL_IsTextInputActive()) SDL_StartTextInput();
  if (!wanted && SDL_IsTextInputActive()) SDL_StopTextInput();
}

// What runWindow attaches to the runtime and the device, taken off again however it ends
// (the runtime outlives the window), and whether the last frame drew a picture to present.
class Attachments {
 public:
  Attachments(engine::Runtime& runtime, platform::FeedbackSource* device, SdlAudioSink& audio,
              Renderer& renderer, AdOverlay& ads)
      : runtime_(runtime), device_(device) {
    runtime.setAudioSink(&audio);
    runtime.setDrawHook([this, &runtime, &renderer, &ads] {
      // A scene about to be replaced at the end of this frame is not shown (the hub's first
      // scene hands over to the menu in its first frame).
      if (runtime.sceneLoadPending()) return;
      renderer.draw(runtime);
      ads.draw(renderer);
      drawn_ = true;
    });
    if (device) {
      device->setFeedbackObserver(
          [&renderer](platform::Feedback feedback) { renderer.shake(shakeSeconds(feedback)); });
    }
  }
  ~Attachments() {
    if (device_) device_->setFeedbackObserver(nullptr);
    runtime_.setDrawHook(nullptr);
    runtime_.setAudioSink(nullptr);
  }
  Attachments(const Attachments&) = delete;
  Attachments& operator=(const Attachments&) = delete;

  // True once after each frame that drew a picture.
  bool takeDrawn() { return std::exchange(drawn_, false); }

 private:
  engine::Runtime& runtime_;
  platform::FeedbackSource* device_;
  bool drawn_ = false;
};

}  // namespace

bool displayAvailable(std::string& reason) {
  // Without a display server to name, SDL's probing only prints the libraries' own complaints.
  if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) {
    reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    reason = SDL_GetError();
    return false;
  }
  int displays = SDL_GetNumVideoDisplays();
  if (displays < 1) reason = displays < 0 ? SDL_GetError() : "the video driver reports no display";
  // SDL falls back on drivers that draw nowhere when there is no screen; they count only when
  // asked for by name (SDL_VIDEODRIVER), as the tests and the screenshots do.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool drawsNowhere = driver == "offscreen" || driver == "dummy";
  if (displays >= 1 && drawsNowhere && !(asked && driver == asked)) {
    reason = "no screen was found; SDL could only draw off-screen";
    displays = 0;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return displays >= 1;
}

int runWindow(engine::Runtime& runtime, AdOverlay& ads, platform::FeedbackSource* device,
              const WindowOptions& options) {
  VideoSession video;
  if (!video.ok()) {
    runtime.log().error(std::string("No window: SDL video could not start: ") + SDL_GetError());
    return 1;
  }
  std::unique_ptr<SDL_Window, WindowDeleter> window(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED,
                                                                     SDL_WINDOWPOS_CENTERED, options.width,
                                                                     options.height, SDL_WINDOW_RESIZABLE));
  if (!window) {
    runtime.log().error(std::string("No window: ") + SDL_GetError());
    return 1;
  }
  SDL_SetWindowMinimumSize(window.get(), 180, 320);
  auto sdlRenderer = makeRenderer(*window, runtime.log());
  if (!sdlRenderer) {
    runtime.log().error(std::string("No renderer for the window: ") + SDL_GetError());
    return 1;
  }

  // Without a touch screen the games' hints name the keys.
  runtime.input().setTouchScreen(SDL_GetNumTouchDevices() > 0);
  Renderer renderer(*sdlRenderer);
  if (!renderer.fonts().ready()) runtime.log().warning("Drawing without text: " + renderer.fonts().error());
  SdlAudioSink audio(runtime);
  Attachments attached(runtime, device, audio, renderer, ads);
  int width = 0, height = 0;
  SDL_GetWindowSize(window.get(), &width, &height);
  EventRouter router(runtime, &ads, width, height);
  if (runtime.activeSceneIndex() < 0) runtime.start();

  FramePacer pacer;
  SDL_Event event;
  while (true) {
    while (SDL_PollEvent(&event)) router.handle(event);
    if (router.quitRequested()) break;
    followTextFocus(runtime);
    runtime.frame(pacer.tick());
    ads.update();
    audio.update();
    if (attached.takeDrawn()) SDL_RenderPresent(sdlRenderer.get());
    // Vsync alone is not trusted to pace the loop: a minimised window, a virtual display or a
    // driver that ignores it would spin. The cap only waits when a frame came early.
    pacer.waitForNextFrame();
  }
  return 0;
}

}  // namespace desktop
