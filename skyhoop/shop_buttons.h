#pragma once

#include <string>

#include "engine/component.h"
#include "engine/ref.h"

namespace skyhoop {

// Direct switches of the ball's skin and wing look (stored for the next round) and of the scene.
class ShopButtons : public engine::Component {
 public:
  // A ball carrying BallMove, whose looks are the choices.
  engine::Ref<engine::Object> player;
  // The wing whose sprite follows the chosen wing look.
  engine::Ref<engine::Object> wing;

  void ChangeSkin(int i);
  void ChangeWing(int i);
  void ChangeTheme(const std::string& sceneName);
};

// A button that becomes pressable once the item stored under its number's decimal text is 1.
class Bought : public engine::Component {
 public:
  bool isBought = false;
  int itemNumber = 0;

  void awake() override;
};

// A button that stops being pressable once the reward stored under its number's decimal text is 1.
class Watched : public engine::Component {
 public:
  int adNumber = 0;

  void awake() override;
};

}  // namespace skyhoop
