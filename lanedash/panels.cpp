#include "lanedash/panels.h"

#include "engine/runtime.h"

namespace lanedash {

namespace {
bool havePanel(engine::Component& owner, const engine::Ref<engine::Object>& panel) {
  if (panel) return true;
  owner.runtime().log().warning("'" + owner.object().name() + "' has no panel to open");
  return false;
}

void showControl(const engine::Ref<engine::Object>& control, bool shown) {
  if (control) control->setActive(shown);
}

// Shows or hides a panel; while it is shown the game stands still and the pause button is
// hidden. True when the panel is shown now.
bool togglePanel(engine::Component& owner, const engine::Ref<engine::Object>& panel,
                 const engine::Ref<engine::Object>& pauseButton) {
  engine::Runtime& rt = owner.runtime();
  panel->setActive(!panel->activeSelf());
  if (!panel->activeSelf()) {
    rt.setTimeScale(1);
    return false;
  }
  rt.setTimeScale(0);
  showControl(pauseButton, false);
  return true;
}
}  // namespace

void GameoverScreen::Toggle() {
  if (!havePanel(*this, ui)) return;
  // Closing the game-over panel plays again.
  if (!togglePanel(*this, ui, pauseButton)) runtime().loadScene(runtime().activeSceneName());
}

void PauseKeys::update() {
  const engine::Input& input = runtime().input();
  if (!input.keyDown(engine::Key::Escape) && !input.keyDown(engine::Key::P)) return;
  Pause* panel = pause.get();
  if (!panel || !panel->ui) return;
  // The pause control is shown only while the game runs; the panel only while it is paused.
  const bool running =
      panel->pauseButton && panel->pauseButton->activeInHierarchy() && runtime().timeScale() > 0;
  if (running || panel->ui->activeSelf()) panel->Toggle();
}

void Pause::Toggle() {
  if (!havePanel(*this, ui)) return;
  if (!togglePanel(*this, ui, pauseButton)) showControl(pauseButton, true);
}

}  // namespace lanedash
