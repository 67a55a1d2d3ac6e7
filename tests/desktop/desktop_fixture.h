#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "desktop/ad_overlay.h"
#include "desktop/event_router.h"
#include "desktop/letterbox.h"
#include "desktop/screenshot.h"
#include "engine/harness.h"
#include "engine/render/camera.h"
#include "engine/runtime.h"
#include "engine/ui/ui_rect.h"
#include "platform/services/local_advertising.h"
#include "runcheck/hub_process.h"
#include "tests/support/scene_search.h"
#include "tests/support/temp_folder.h"

namespace desktop::test {

inline constexpr int kWidth = 540;
inline constexpr int kHeight = 960;

// SDL without a display or a sound card, set before SDL starts anything. The window draws
// with SDL's software renderer straight into memory, with no OpenGL emulation behind it.
inline void useHeadlessSdl() {
  SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  SDL_setenv("SDL_RENDER_DRIVER", "software", 1);
  SDL_setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
}

struct Rgba {
  int r = 0, g = 0, b = 0, a = 255;
  bool near(const Rgba& other, int tolerance = 2) const {
    return std::abs(r - other.r) <= tolerance && std::abs(g - other.g) <= tolerance &&
           std::abs(b - other.b) <= tolerance;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
  return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline Rgba pixelAt(SDL_Surface& surface, int x, int y) {
  const auto* row = static_cast<const Uint8*>(surface.pixels) + y * surface.pitch;
  Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
  Uint8 r, g, b, a;
  SDL_GetRGBA(value, surface.format, &r, &g, &b, &a);
  return {r, g, b, a};
}

inline Rgba toRgba(engine::Color c) {
  auto channel = [](float v) { return static_cast<int>(std::lround(v * 255)); };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// `over` laid with its alpha on an opaque `under`, as the renderer blends.
inline Rgba blend(engine::Color over, engine::Color under) {
  return toRgba({over.r * over.a + under.r * (1 - over.a), over.g * over.a + under.g * (1 - over.a),
                 over.b * over.a + under.b * (1 - over.a), 1});
}

// A runtime with one scene built by the test: a camera with a plain background and whatever
// UI the builder adds. Frames run at a fixed 1/60 s.
class BareScene {
 public:
  static constexpr engine::Color kBackground{1, 1, 1, 1};

  explicit BareScene(std::function<void(engine::Runtime&)> build) : runtime_(quiet()) {
    runtime_.scenes().add("Test", [build = std::move(build)](engine::Runtime& rt) {
      rt.createObject("Main Camera").add<engine::Camera>().backgroundColor = kBackground;
      build(rt);
    });
    runtime_.start();
    harness_.frames(1);
  }

  engine::Runtime& runtime() { return runtime_; }
  engine::Harness& harness() { return harness_; }
  SurfacePtr draw(int width = kWidth, int height = kHeight) {
    return renderToSurface(runtime_, width, height);
  }

 private:
  static engine::RuntimeOptions quiet() {
    engine::RuntimeOptions options;
    options.echoLog = false;
    return options;
  }

  engine::Runtime runtime_;
  engine::Harness harness_{runtime_};
};

// A UI object at a reference-layout rectangle given by its top-left corner and size.
inline engine::Object& placed(engine::Runtime& rt, const std::string& name, engine::Rect rect,
                              engine::Object* parent = nullptr) {
  engine::Object& object = rt.createObject(name, parent);
  auto& ui = object.add<engine::UiRect>();
  ui.anchor = {0, 0};
  ui.offset = rect.center();
  ui.size = {rect.width, rect.height};
  return object;
}

// The hub as a player starts it, in a fresh data folder, with the window's advertisement
// overlay as its presenter (on the runtime's unscaled clock, as in the window).
class HubWithOverlay {
 public:
  HubWithOverlay() {
    auto overlay =
        std::make_unique<AdOverlay>([this] { return hub_ ? hub_->runtime().unscaledTime() : 0.0; });
    ads_ = overlay.get();
    hub::Config config;
    config.dataDir = folder_.path();
    config.cloudLatencySeconds = 0;
    config.seed = 3;
    hub_ = std::make_unique<runcheck::HubProcess>(config, true, std::move(overlay));
    runtime().log().setEcho(false);
    harness_ = std::make_unique<engine::Harness>(runtime());
  }

  engine::Runtime& runtime() { return hub_->runtime(); }
  runcheck::Services& services() { return hub_->services(); }
  engine::Harness& harness() { return *harness_; }
  AdOverlay& ads() { return *ads_; }

  // Starts the hub (its first scene hands over to the Lanedash menu) and opens `scene`.
  void open(const std::string& scene) {
    runtime().start();
    frames(2);
    runtime().loadScene(scene);
    frames(2);
  }
  // Frames as the window runs them: the overlay keeps its countdown after each one.
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      harness_->frames(1);
      ads_->update();
    }
  }
  void seconds(double duration) { frames(static_cast<int>(std::ceil(duration * 60))); }
  // Shows or hides every object of that name, found shown or not, and draws a frame.
  void show(std::string_view name, bool shown = true) {
    for (engine::Object* root : runtime().roots()) {
      if (engine::Object* found = testing_support::findShownOrNot(*root, name)) found->setActive(shown);
    }
    frames(1);
  }

 private:
  testing_support::TempFolder folder_;
  AdOverlay* ads_ = nullptr;
  std::unique_ptr<runcheck::HubProcess> hub_;
  std::unique_ptr<engine::Harness> harness_;
};

// Mouse and finger events as SDL delivers them, in window pixels.
inline SDL_Event mouseButton(Uint32 type, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.which = 0;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = x;
  event.button.y = y;
  return event;
}

inline SDL_Event finger(Uint32 type, float x, float y, int width, int height) {
  SDL_Event event{};
  event.type = type;
  event.tfinger.fingerId = 1;
  event.tfinger.x = x / static_cast<float>(width);
  event.tfinger.y = y / static_cast<float>(height);
  return event;
}

inline SDL_Event typed(const std::string& utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  SDL_strlcpy(event.text.text, utf8.c_str(), sizeof(event.text.text));
  return event;
}

// The window's new inside size, as SDL reports a resize.
inline SDL_Event resizedTo(int width, int height) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  event.window.data1 = width;
  event.window.data2 = height;
  return event;
}

inline SDL_Event key(Uint32 type, SDL_Keycode code) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = code;
  return event;
}

// A click of the player at a point of the reference layout: press and release, one frame each.
inline void click(HubWithOverlay& hub, EventRouter& router, engine::Vec2 reference) {
  engine::Vec2 at = router.letterbox().toWindow(reference);
  router.handle(mouseButton(SDL_MOUSEBUTTONDOWN, static_cast<int>(at.x), static_cast<int>(at.y)));
  hub.frames(1);
  router.handle(mouseButton(SDL_MOUSEBUTTONUP, static_cast<int>(at.x), static_cast<int>(at.y)));
  hub.frames(1);
}

// The menu shows the run's first interstitial once it has loaded; the player closes it as soon
// as it allows.
inline void closeOpeningInterstitial(HubWithOverlay& hub, EventRouter& router) {
  hub.seconds(platform::AdPacing{}.interstitialLoadSeconds);
  ASSERT_TRUE(hub.ads().showing());
  hub.seconds(AdOverlay::kInterstitialCloseDelay);
  click(hub, router, AdOverlay::closeButtonRect().center());
  ASSERT_FALSE(hub.ads().showing());
}

}  // namespace desktop::test
