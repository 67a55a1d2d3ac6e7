#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/ui/label.h"

namespace lanedash {

class GameManager_Lanedash;

// Reacts to what touches the character's pieces: a block costs a life, a bonus gives points
// and a short floating notice where it was caught.
class Character : public engine::Component {
 public:
  engine::Ref<GameManager_Lanedash> GM;
  engine::Ref<engine::Label> floatingBonusText;

  void start() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;

  engine::Routine SpriteFade(engine::Ref<engine::Label> sr, float endValue, float duration);

 private:
  void catchBonus(engine::Object& bonus);
};

}  // namespace lanedash
