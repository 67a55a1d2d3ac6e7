#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/scene.h"

namespace engine {
class Object;
}

namespace splashrun {

// An enemy or a boss: beaten by the runner's balloons once its duel has thrown enough, throws
// balloons back while it is a boss in a duel, clears walls it touches, pushes other enemies
// aside and vanishes in clean-up zones.
class Enemy_Script : public engine::Component {
 public:
  // The most recently created enemy (kept for outside callers; the runner's duels act on the
  // enemy that owns the zone instead).
  static Enemy_Script* instance(engine::Runtime& runtime);

  engine::Ref<engine::Object> Player;
  engine::Template Enemy_Water_Baloons;
  engine::Template Breaking_Object;
  // How long a thrown balloon lives, seconds.
  float balloonLifetime = 5;

  void awake() override;
  void onCollisionEnter(const engine::Collision3D& collision) override;
  void onTriggerEnter(engine::Collider3D& other) override;

  void Start_Enemy_Shoot();
  void Enemy_Shoot_Baloon();

 private:
  void hitTest(engine::Object& other);
  // Whether the object is one of this enemy's own balloons still in flight.
  bool threw(const engine::Object& other);

  std::vector<engine::Ref<engine::Object>> thrown_;
};

// The enemy that owns a zone: the nearest one up the zone's parent chain, or null.
Enemy_Script* zoneOwner(engine::Object& zone);

}  // namespace splashrun
