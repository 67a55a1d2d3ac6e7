#include "desktop/event_router.h"

#include <algorithm>

#include "desktop/ad_overlay.h"
#include "desktop/focus_pause.h"
#include "desktop/key_actions.h"
#include "desktop/key_map.h"
#include "engine/runtime.h"
#include "engine/ui/ui_system.h"

namespace desktop {

using engine::Vec2;

namespace {
// A point of the window in the reference layout, brought in from the letterbox bars to the
// nearest edge of the picture. A window wider (or taller) than the picture has bars beside it;
// a player holding the left half of such a window holds the left side of the game, as on a
// phone, where the picture fills the screen.
Vec2 intoPicture(const Letterbox& box, Vec2 window) {
  Vec2 point = box.toReference(window);
  point.x = std::clamp(point.x, 0.0f, engine::kReferenceWidth - 1.0f);
  point.y = std::clamp(point.y, 0.0f, engine::kReferenceHeight - 1.0f);
  return point;
}
}  // namespace

EventRouter::EventRouter(engine::Runtime& runtime, AdOverlay* overlay, int windowWidth, int windowHeight)
    : runtime_(runtime),
      overlay_(overlay),
      letterbox_(Letterbox::fit(windowWidth, windowHeight)),
      windowWidth_(windowWidth),
      windowHeight_(windowHeight) {}

void EventRouter::press(Vec2 window) {
  Vec2 point = intoPicture(letterbox_, window);
  if (overlay_ && overlay_->showing()) {
    overlay_->press(point);
    return;
  }
  // A press that follows a held-back release in the same frame goes on holding the pointer.
  heldBackRelease_.reset();
  gameHoldsPointer_ = true;
  pressFrame_ = runtime_.frameCount();
  runtime_.input().pressPointer(point);
}

void EventRouter::move(Vec2 window) {
  // A drag that began in the game stays the game's; otherwise moves only matter when no
  // advertisement covers it.
  if (gameHoldsPointer_ || !(overlay_ && overlay_->showing())) {
    runtime_.input().movePointer(intoPicture(letterbox_, window));
  }
}

void EventRouter::release(Vec2 window) {
  if (!gameHoldsPointer_) return;
  gameHoldsPointer_ = false;
  const Vec2 point = intoPicture(letterbox_, window);
  if (runtime_.frameCount() == pressFrame_) {
    heldBackRelease_ = point;
  } else {
    runtime_.input().releasePointer(point);
  }
}

void EventRouter::frameDone() {
  if (!heldBackRelease_ || runtime_.frameCount() == pressFrame_) return;
  runtime_.input().releasePointer(*heldBackRelease_);
  heldBackRelease_.reset();
}

void EventRouter::releaseHeld() {
  if (!gameHoldsPointer_) return;
  gameHoldsPointer_ = false;
  runtime_.input().releasePointer(runtime_.input().pointerPosition());
}

void EventRouter::handle(const SDL_Event& event) {
  engine::Input& input = runtime_.input();
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESIZED) {
        windowWidth_ = event.window.data1;
        windowHeight_ = event.window.data2;
        setWindowSize(windowWidth_, windowHeight_);
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                 event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        releaseHeld();
        fingerDown_ = false;
        pauseOnFocusLoss(runtime_);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Touches arrive as finger events; SDL's mouse copies of them are skipped.
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
        press({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
        release({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      }
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which != SDL_TOUCH_MOUSEID) {
        move({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are fractions of the window.
      Vec2 window{event.tfinger.x * static_cast<float>(windowWidth_),
                  event.tfinger.y * static_cast<float>(windowHeight_)};
      if (event.type == SDL_FINGERDOWN) {
        if (fingerDown_) break;  // only the first finger is the pointer
        fingerDown_ = true;
        finger_ = event.tfinger.fingerId;
        press(window);
      } else if (fingerDown_ && event.tfinger.fingerId == finger_) {
        if (event.type == SDL_FINGERMOTION) {
          move(window);
        } else {
          fingerDown_ = false;
          release(window);
        }
      }
      break;
    }
    case SDL_KEYDOWN:
      if (auto key = mapKey(event.key.keysym.sym)) {
        // While a text field has the focus, letters are typing (they arrive as text too), not
        // the game's keys: an e-mail with a "b" in it must not also work the game's key B.
        if (typesText(*key) && runtime_.ui().focused()) break;
        // A held Backspace repeats, deleting one character each time.
        if (event.key.repeat && *key == engine::Key::Backspace) input.releaseKey(*key);
        // While an advertisement covers the screen the keys are not the game's either: a key
        // pressed then (Enter on a start screen, a jump behind a paused game) would act once the
        // advertisement is gone. Their releases still reach the game, so no key stays held.
        if (overlay_ && overlay_->showing()) break;
        // Escape closes what is open and Enter sends a form, as the pointer would; a key used
        // that way is not also the game's.
        if (!event.key.repeat) {
          if (*key == engine::Key::Escape && pressCloseControl(runtime_)) break;
          if (*key == engine::Key::Enter && submitFocusedForm(runtime_)) break;
        }
        input.pressKey(*key);
      }
      break;
    case SDL_KEYUP:
      if (auto key = mapKey(event.key.keysym.sym)) input.releaseKey(*key);
      break;
    case SDL_TEXTINPUT:
      if (!(overlay_ && overlay_->showing())) input.typeText(event.text.text);
      break;
    default:
      break;
  }
}

}  // namespace desktop
