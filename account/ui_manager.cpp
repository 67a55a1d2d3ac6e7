#include "account/ui_manager.h"

#include "engine/runtime.h"
#include "hub/scene_loader.h"
#include "hub/single_instance.h"

namespace account {

namespace {
struct FirstOpen {
  int value = 0;
};
}  // namespace

UIManager* UIManager::Instance(engine::Runtime& runtime) {
  return hub::instanceOf<UIManager>(runtime);
}

int& UIManager::firstOpen(engine::Runtime& runtime) {
  return runtime.statics<FirstOpen>().value;
}

void UIManager::awake() {
  hub::claimInstance(*this, hub::Duplicate::StayUnregistered, false);
  int& opened = firstOpen(runtime());
  if (opened != 0) return;
  opened = 1;
  LoadCurrentGame();
}

void UIManager::LoadCurrentGame() {
  hub::loadCurrentGame(runtime());
}

void UIManager::CloseRegistration() {
  LoadCurrentGame();
}

}  // namespace account
