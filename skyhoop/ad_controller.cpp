/*
 * Connects the game-over card's buttons to rewarded videos, the ball's state and the stored best.
 * PlayAd() and Multiply() hand a member function to requestRewarded(), which runs it when the
 * advertising service reports a reward; Restart() needs no video. The score lives in BallMove and
 * is read and tripled there through `player`, so keepBest() has to run before the menu scene
 * replaces the round.
 */
#include "skyhoop/ad_controller.h"

#include <algorithm>
#include <string>

#include "account/fire_store_manager.h"
#include "engine/run_report.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "hub/config.h"
#include "hub/settings_keys.h"
#include "platform/services/advertising.h"
#include "skyhoop/ball_move.h"
#include "skyhoop/services.h"

namespace skyhoop {

namespace {
constexpr const char* kMenuScene = "Start";
}  // namespace

void AdController::onEnable() {
  auto* move = player ? player->get<BallMove>() : nullptr;
  const int score = move ? move->score : 0;
  // The stored best is not updated until the round ends, so the larger of the two is shown: a
  // score of 12 against a stored 9 reads 12.
  const int best = std::max(score, runtime().settings().getInt(hub::keys::kSkyhoopHighscore));
  if (roundScoreText) roundScoreText->text = std::to_string(score);
  if (bestText) bestText->text = "EN İYİ SKOR: " + std::to_string(best);
}

template <class Action>
void AdController::requestRewarded(Action action) {
  platform::Advertising* ads = advertising(runtime());
  if (!ads) return;
  engine::Ref<AdController> self(*this);
  ads->showRewarded([self, action](const platform::Reward& reward) {
    // The round may have ended while the video played.
    if (AdController* controller = self.get()) (controller->*action)(reward);
  });
}

void AdController::PlayAd() {
  if (remainingRevives < 1) return;
  // The count drops at the press, not at the reward. From 3, the first press writes "2/3"; the
  // third writes "0/3", disables the button and brings up the triple offer.
  remainingRevives -= 1;
  engine::Component* pressed = runtime().ui().selected();
  engine::Object* control = pressed ? &pressed->object() : nullptr;
  if (control) {
    if (auto* label = control->getInChildren<engine::Label>(true))
      label->text = std::to_string(remainingRevives) + "/3";
  }
  requestRewarded(&AdController::RewardAndPlay);
  if (remainingRevives == 0) {
    if (control) {
      if (auto* button = control->get<engine::Button>()) button->interactable = false;
    }
    if (engine::Object* offer = threeTimesButton.get()) offer->setActive(true);
  }
}

void AdController::RewardAndPlay(const platform::Reward&) {
  engine::Runtime& rt = runtime();
  if (engine::Object* ball = player.get()) {
    const engine::Vec3 at = ball->transform().position();
    ball->transform().setPosition({at.x, kReviveHeight, at.z});
    // BallMove::checkStart() ignores taps while `dead` is set. `started` stays false from the
    // crash, so the continued round still waits for a tap.
    if (auto* move = ball->get<BallMove>()) move->dead = false;
  }
  if (auto* ads = advertising(rt)) ads->hideBanner();
  object().setActive(false);
  rt.setTimeScale(1);
}

void AdController::Multiply() {
  requestRewarded(&AdController::MultiplyReward);
}

void AdController::MultiplyReward(const platform::Reward&) {
  if (engine::Object* ball = player.get()) {
    if (auto* move = ball->get<BallMove>()) move->score *= 3;
  }
  // Must follow the tripling, so that the new score is the one compared: 40 becomes 120 and beats
  // a stored 100.
  keepBest();
  runtime().loadScene(kMenuScene);
}

void AdController::Restart() {
  keepBest();
  runtime().loadScene(kMenuScene);
}

void AdController::Pause() {
  if (engine::Object* overlay = startMenu.get()) overlay->setActive(true);
  runtime().setTimeScale(0);
}

void AdController::OpenInstagram() {
  openConfiguredPage(runtime(), hub::config(runtime()).socialPageUrl, "social page");
}

void AdController::keepBest() {
  engine::Object* ball = player.get();
  auto* move = ball ? ball->get<BallMove>() : nullptr;
  if (!move) return;
  engine::Runtime& rt = runtime();
  engine::reportGameOver(rt, move->score);
  // Equalling the best stores nothing, though the game-over report above has already gone out.
  if (rt.settings().getInt(hub::keys::kSkyhoopHighscore) >= move->score) return;
  rt.settings().setInt(hub::keys::kSkyhoopHighscore, move->score);
  if (auto* store = account::FireStoreManager::Instance(rt)) {
    store->CreateSkyhoopScore();
  } else {
    rt.log().warning("No cloud store: the new Skyhoop best stays on the device");
  }
}

}  // namespace skyhoop
