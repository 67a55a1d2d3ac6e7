/*
 * Decides whether the sign-in scene stays open and which of its areas is visible. The first
 * instance to wake moves straight on to the current game and leaves a mark in the runtime's
 * statics, so later ones stay. Each switch shows one area, hides the other two and clears the
 * status line through the registered form; a missing form or area is skipped.
 */
#include "account/ui_manager.h"

#include "account/firebase_auth_with_mail.h"
#include "engine/runtime.h"
#include "hub/scene_loader.h"
#include "hub/single_instance.h"

namespace account {

namespace {
// A type of its own, because the runtime's statics are asked for by type.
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
  // Marked before the load, so a sign-in scene opened from the game later does not send the player
  // away again.
  opened = 1;
  LoadCurrentGame();
}

void UIManager::start() {
  if (FirebaseAuthWithMail* form = FirebaseAuthWithMail::Instance(runtime())) {
    if (form->statusLoginText) form->statusLoginText->text.clear();
    if (form->statusRegisterText) form->statusRegisterText->text.clear();
    if (form->statusResetText) form->statusResetText->text.clear();
  }
}

namespace {
void showArea(const engine::Ref<engine::Object>& area, bool shown) {
  if (area) area->setActive(shown);
}

void clearStatus(const engine::Ref<engine::Label>& label) {
  if (!label) return;
  label->text.clear();
  label->color = kStatusClearedColor;
}
}  // namespace

void UIManager::BackToLoginAreaButton() {
  showArea(loginArea, true);
  showArea(registerArea, false);
  showArea(resetArea, false);
  if (FirebaseAuthWithMail* form = FirebaseAuthWithMail::Instance(runtime()))
    clearStatus(form->statusLoginText);
}

void UIManager::BackToRegisterAreaButton() {
  showArea(registerArea, true);
  showArea(loginArea, false);
  showArea(resetArea, false);
  if (FirebaseAuthWithMail* form = FirebaseAuthWithMail::Instance(runtime()))
    clearStatus(form->statusRegisterText);
}

void UIManager::ToResetAreaButton() {
  showArea(resetArea, true);
  showArea(loginArea, false);
  showArea(registerArea, false);
  FirebaseAuthWithMail* form = FirebaseAuthWithMail::Instance(runtime());
  if (!form) return;
  clearStatus(form->statusResetText);
  // Copied only into an empty field, so an address already typed for the reset is not overwritten.
  if (form->resetEmailField && form->emailLoginField && form->resetEmailField->text().empty())
    form->resetEmailField->setText(form->emailLoginField->text());
}

void UIManager::LoadCurrentGame() {
  hub::loadCurrentGame(runtime());
}

void UIManager::CloseRegistration() {
  // While a request is waiting for its answer, the closing is handed to the form instead of
  // loading the game now.
  if (FirebaseAuthWithMail* form = FirebaseAuthWithMail::Instance(runtime());
      form && form->waitingForTheCloud()) {
    form->closeWhenAnswered();
    return;
  }
  LoadCurrentGame();
}

}  // namespace account
