/*
 * Turns SDL window events into the two flags from which the frame loop decides whether to draw or
 * to sleep.
 */
#include "desktop/window_activity.h"

namespace desktop {

void WindowActivity::handle(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT) return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      minimized_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimized_ = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused_ = true;
      // A window that gains focus counts as visible, even if no restore event came first.
      minimized_ = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      break;
    default:
      break;
  }
}

}  // namespace desktop
