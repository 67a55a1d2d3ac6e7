#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/label.h"

namespace platform {
struct Reward;
}

namespace skyhoop {

// The game-over panel: up to three continues a round, each after a rewarded video; once they
// are used up, a tripled score after another video; or the end of the round. Ending a round
// keeps a new best on the device, hands it to the cloud and returns to the menu "Start". It
// also serves the round's pause button and the social page.
class AdController : public engine::Component {
 public:
  static constexpr int kRevives = 3;
  // Where a continued ball comes back into the world.
  static constexpr float kReviveHeight = -0.35f;

  int remainingRevives = kRevives;
  engine::Ref<engine::Object> player;
  engine::Ref<engine::Object> threeTimesButton;
  engine::Ref<engine::Object> startMenu;
  // The card's lines for this round's score and the best so far, this round included.
  engine::Ref<engine::Label> roundScoreText;
  engine::Ref<engine::Label> bestText;

  // Each time the panel is shown it writes this round's score and best into the card.
  void onEnable() override;

  void PlayAd();
  void RewardAndPlay(const platform::Reward& reward);
  void Multiply();
  void MultiplyReward(const platform::Reward& reward);
  void Restart();
  void Pause();
  void OpenInstagram();

 private:
  void keepBest();
  template <class Action>
  void requestRewarded(Action action);
};

}  // namespace skyhoop
