/*
 * Polls the keyboard on each update and reads the runtime's time scale to tell a running round
 * from a paused one.
 */
#include "skyhoop/pause_keys.h"

#include "engine/runtime.h"

namespace skyhoop {

void PauseKeys::update() {
  engine::Runtime& rt = runtime();
  const engine::Input& input = rt.input();
  if (!input.keyDown(engine::Key::Escape) && !input.keyDown(engine::Key::P)) return;
  BallMove* move = ball.get();
  if (!move || !move->started || move->dead) return;
  // A scale of exactly 1 counts as running, anything else as paused.
  if (rt.timeScale() == 1) {
    if (AdController* controller = pauser.get()) controller->Pause();
    return;
  }
  rt.setTimeScale(1);
  if (engine::Object* overlay = move->startMenu.get()) overlay->setActive(false);
}

}  // namespace skyhoop
