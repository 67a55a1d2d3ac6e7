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
}  // namespace

void GameoverScreen::Toggle() {
  if (!havePanel(*this, ui)) return;
  engine::Runtime& rt = runtime();
  ui->setActive(!ui->activeSelf());
  if (ui->activeSelf()) {
    rt.setTimeScale(0);
    showControl(pauseButton, false);
  } else {
    rt.setTimeScale(1);
    rt.loadScene(rt.activeSceneName());
  }
}

void Pause::Toggle() {
  if (!havePanel(*this, ui)) return;
  engine::Runtime& rt = runtime();
  ui->setActive(!ui->activeSelf());
  if (ui->activeSelf()) {
    rt.setTimeScale(0);
    showControl(pauseButton, false);
  } else {
    rt.setTimeScale(1);
    showControl(pauseButton, true);
  }
}

}  // namespace lanedash
