/*
 * Polls the keyboard and hands a press to the run manager's own pause and continue methods, so
 * keys and buttons change the same state.
 */
#include "splashrun/pause_keys.h"

#include "engine/runtime.h"
#include "splashrun/level_manager_script.h"

namespace splashrun {

namespace {
bool shown(const engine::Ref<engine::Object>& panel) {
  return panel && panel->activeInHierarchy();
}
}  // namespace

void Pause_Keys::update() {
  engine::Runtime& rt = runtime();
  const engine::Input& input = rt.input();
  if (!input.keyDown(engine::Key::Escape) && !input.keyDown(engine::Key::P)) return;
  Level_Manager_Script* m = manager.get();
  if (!m || !m->Is_Start || shown(m->Continue_Panel)) return;
  // The panel is tested before the time scale, which is 0 both in a pause and after a fatal hit.
  if (shown(m->Pause_Panel)) {
    m->Continue_Game_OnPause();
  } else if (rt.timeScale() > 0) {
    m->Pause();
  }
}

}  // namespace splashrun
