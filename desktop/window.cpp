#include "desktop/window.h"

#include <SDL.h>

#if defined(__linux__)
#include <unistd.h>
#endif

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "desktop/ad_overlay.h"
#include "desktop/event_router.h"
#include "desktop/frame_pacer.h"
#include "desktop/renderer.h"
#include "desktop/screen_notice.h"
#include "desktop/sdl_audio_sink.h"
#include "desktop/window_activity.h"
#include "desktop/window_fit.h"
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
std::unique_ptr<SDL_Renderer, RendererDeleter> makeRenderer(SDL_Window& window, base::Log& log) {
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

// A title bar as most window managers draw one, until the real frame is known.
constexpr WindowFrame kLikelyFrame{32, 0, 0, 0};

// The frame the window manager put around the shown window, known a moment after it is shown.
// A video driver without frames, or a desktop without a window manager, leaves the likely one.
WindowFrame frameOf(SDL_Window& window) {
  for (int attempt = 0; attempt < 30; ++attempt) {
    SDL_PumpEvents();
    WindowFrame known;
    if (SDL_GetWindowBordersSize(&window, &known.top, &known.left, &known.bottom, &known.right) != 0) break;
    if (known.top + known.left + known.bottom + known.right > 0) return known;
    SDL_Delay(10);
  }
  return kLikelyFrame;
}

bool fitsToDisplay(const WindowOptions& options) {
  return options.width <= 0 || options.height <= 0;
}

// Shows the window, then sizes and places it with its real frame, centred in the usable area.
// This comes after the renderer is made: an OpenGL renderer makes the window anew, and a window
// manager puts the frame's corner of each new window where the window itself was asked to be,
// so a place given before then ends a title bar's height lower each time. SDL places a shown
// window by its inside, counting the frame it knows.
void showPlaced(SDL_Window& window, const ScreenArea& usable, const WindowOptions& options) {
  SDL_ShowWindow(&window);
  const WindowFrame frame = frameOf(window);
  const WindowPlacement placed = fitsToDisplay(options)
                                     ? fitPortraitWindow(usable, frame)
                                     : centreWindow(usable, options.width, options.height, frame);
  SDL_SetWindowSize(&window, placed.width, placed.height);
  SDL_SetWindowPosition(&window, placed.x, placed.y);
}

// The on-screen keyboard (and the desktop's text input) is on only while a text field has
// the focus, as on a phone.
void followTextFocus(engine::Runtime& runtime) {
  bool wanted = runtime.ui().focused() != nullptr;
  if (wanted && !SDL_IsTextInputActive()) SDL_StartTextInput();
  if (!wanted && SDL_IsTextInputActive()) SDL_StopTextInput();
}

// Opens a web address in the player's browser; "" when it did, else why not. On Linux SDL hands
// the address to xdg-open in a process of its own and cannot tell whether it ran, so a missing
// xdg-open is looked for first.
std::string openWebAddress(std::string_view url) {
#if defined(__linux__)
  bool found = false;
  const char* path = SDL_getenv("PATH");
  for (std::string_view rest = path ? path : ""; !found && !rest.empty();) {
    const std::size_t colon = rest.find(':');
    const std::string folder(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    found = !folder.empty() && access((folder + "/xdg-open").c_str(), X_OK) == 0;
  }
  if (!found) return "xdg-open, which opens web addresses, is not installed";
#endif
  if (SDL_OpenURL(std::string(url).c_str()) != 0)
    return std::string("SDL could not open it: ") + SDL_GetError();
  return "";
}

// What runWindow attaches to the runtime and the device, taken off again however it ends
// (the runtime outlives the window), and whether the last frame drew a picture to present.
class Attachments {
 public:
  Attachments(engine::Runtime& runtime, platform::FeedbackSource* device, SdlAudioSink& audio,
              Renderer& renderer, AdOverlay& ads, ScreenNotice& notice)
      : runtime_(runtime), device_(device) {
    runtime.setAudioSink(&audio);
    runtime.setDrawHook([this, &runtime, &renderer, &ads, &notice] {
      // A scene about to be replaced at the end of this frame is not shown (the hub's first
      // scene hands over to the menu in its first frame).
      if (runtime.sceneLoadPending()) return;
      renderer.draw(runtime);
      ads.draw(renderer);
      notice.draw(renderer, runtime.unscaledTime());
      drawn_ = true;
    });
    if (device) {
      device->setFeedbackObserver(
          [&renderer](platform::Feedback feedback) { renderer.shake(shakeSeconds(feedback)); });
      device->setUrlOpener([&runtime, &notice](std::string_view url) -> std::string {
        std::string error = openWebAddress(url);
        if (!error.empty()) notice.show("Bağlantı açılamadı:\n" + std::string(url), runtime.unscaledTime());
        return error;
      });
    }
  }
  ~Attachments() {
    if (device_) {
      device_->setFeedbackObserver(nullptr);
      device_->setUrlOpener(nullptr);
    }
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
  SDL_Rect usable{0, 0, 540, 960};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 540, 960};
  const ScreenArea area{usable.x, usable.y, usable.w, usable.h};
  // Made hidden at about its size, and shown and placed once the renderer is there.
  const WindowPlacement first = fitsToDisplay(options) ? fitPortraitWindow(area, kLikelyFrame)
                                                       : WindowPlacement{0, 0, options.width, options.height};
  std::unique_ptr<SDL_Window, WindowDeleter> window(
      SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, first.width, first.height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN));
  if (!window) {
    runtime.log().error(std::string("No window: ") + SDL_GetError());
    return 1;
  }
  auto sdlRenderer = makeRenderer(*window, runtime.log());
  if (!sdlRenderer) {
    runtime.log().error(std::string("No renderer for the window: ") + SDL_GetError());
    return 1;
  }
  showPlaced(*window, area, options);
  SDL_SetWindowMinimumSize(window.get(), 180, 320);

  // Without a touch screen the games' hints name the keys.
  runtime.input().setTouchScreen(SDL_GetNumTouchDevices() > 0);
  Renderer renderer(*sdlRenderer);
  if (!renderer.fonts().ready()) runtime.log().warning("Drawing without text: " + renderer.fonts().error());
  SdlAudioSink audio(runtime);
  ScreenNotice notice;
  Attachments attached(runtime, device, audio, renderer, ads, notice);
  int width = 0, height = 0;
  SDL_GetWindowSize(window.get(), &width, &height);
  EventRouter router(runtime, &ads, width, height);
  if (runtime.activeSceneIndex() < 0) runtime.start();

  FramePacer pacer;
  WindowActivity activity;
  SDL_Event event;
  auto handle = [&](const SDL_Event& e) {
    activity.handle(e);
    audio.setInBackground(activity.backgrounded());
    router.handle(e);
  };
  while (true) {
    // Nothing anyone would see: sleep until something happens to the window.
    if (!activity.drawing(runtime.timeScale()) && SDL_WaitEvent(&event)) handle(event);
    while (SDL_PollEvent(&event)) handle(event);
    if (router.quitRequested()) break;
    if (!activity.drawing(runtime.timeScale())) continue;
    followTextFocus(runtime);
    runtime.frame(pacer.tick());
    router.frameDone();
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
