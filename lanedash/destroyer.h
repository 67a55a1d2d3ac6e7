#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace lanedash {

class GameManager_Lanedash;

// The bottom remover below the play field: takes away what falls out, one point per block.
class Destroyer : public engine::Component {
 public:
  engine::Ref<GameManager_Lanedash> GM;

  void start() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
};

// The scene's manager, found through the object named "GameManager"; null when absent.
GameManager_Lanedash* findGameManager(engine::Runtime& runtime);

}  // namespace lanedash
