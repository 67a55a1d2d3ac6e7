/*
 * Sends both collisions and triggers to hitTest(), where a hit by the runner or its balloons
 * destroys the enemy if Needs_Water_Baloon_Count is down to zero, and otherwise starts its
 * throwing timer if the runner is in a boss duel. A throw pushes a new balloon towards the runner
 * and remembers it in thrown_, so that the enemy's own trigger does not push it aside. The level
 * manager is also told of the balloon and may switch it off before its lifetime ends.
 */
#include "splashrun/enemy_script.h"

#include <algorithm>

#include "engine/physics3d/collider3d.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/runtime.h"
#include "splashrun/latest_instance.h"
#include "splashrun/level_manager_script.h"
#include "splashrun/player_script.h"
#include "splashrun/sounds.h"
#include "splashrun/tags.h"
#include "splashrun/timing.h"

namespace splashrun {

namespace {
constexpr float kThrowHeight = 5;
}

Enemy_Script* Enemy_Script::instance(engine::Runtime& runtime) {
  return latestInstance<Enemy_Script>(runtime);
}

Enemy_Script* zoneOwner(engine::Object& zone) {
  // The search starts at the parent, so an Enemy_Script on the zone itself does not count.
  for (engine::Object* o = zone.parent(); o; o = o->parent()) {
    if (auto* enemy = o->get<Enemy_Script>()) return enemy;
  }
  return nullptr;
}

void Enemy_Script::awake() {
  becomeLatestInstance(*this);
  Player = runtime().find(tags::kMainPlayer);
}

void Enemy_Script::onCollisionEnter(const engine::Collision3D& collision) {
  engine::Object& other = collision.object();
  if (other.compareTag(tags::kWalls)) runtime().destroy(other);
  hitTest(other);
}

void Enemy_Script::onTriggerEnter(engine::Collider3D& collider) {
  engine::Runtime& rt = runtime();
  engine::Object& other = collider.object();
  if (other.compareTag(tags::kDestroyCar)) rt.destroy(object());
  // Its own balloons, made inside it, leave it without being pushed aside.
  if (other.compareTag(tags::kEnemy) && !threw(other)) {
    auto* body = other.get<engine::Rigidbody>();
    if (!body) body = &other.add<engine::Rigidbody>();
    const float a = static_cast<float>(rt.random().range(-140000, 140000));
    // The push goes to either side but never down, since b is at least 40000.
    const float b = static_cast<float>(rt.random().range(40000, 70000));
    body->addForce(engine::Vec3{a, b, 0} * kNominalFrame);
  }
  hitTest(other);
}

bool Enemy_Script::threw(const engine::Object& other) {
  // A ref reads as empty once its balloon is gone, so those are dropped before the search.
  std::erase_if(thrown_, [](const engine::Ref<engine::Object>& balloon) { return !balloon; });
  return std::any_of(thrown_.begin(), thrown_.end(),
                     [&](const engine::Ref<engine::Object>& balloon) { return balloon.get() == &other; });
}

void Enemy_Script::hitTest(engine::Object& other) {
  engine::Runtime& rt = runtime();
  Level_Manager_Script* manager = Level_Manager_Script::instance(rt);
  // An enemy already marked for destruction may be hit again before it goes; the last check keeps
  // it from bursting twice.
  if (!manager || manager->Is_Take_Bigger_Bonus || object().markedForDestruction()) return;
  if (!other.compareTag(tags::kPlayerBall) && other.name() != tags::kMainPlayer) return;
  Player_Script* runner = Player_Script::instance(rt);
  if (manager->Needs_Water_Baloon_Count <= 0) {
    rt.destroy(object());
    if (Breaking_Object) {
      // The splash is a separate object with its own one-second life, as the enemy is already on
      // its way out.
      engine::Object& effect = rt.instantiate(Breaking_Object, transform().position());
      rt.destroy(effect, 1);
    }
    playSound(rt, Sound::Splash);
    // Create_Walls() clears this flag after placing a wall, so beating an enemy lets the next wall
    // come.
    manager->Is_Wall_Can_Spawn = true;
    if (runner) runner->Stop_Shoot();
  } else if (runner && runner->Is_in_Boss) {
    Start_Enemy_Shoot();
  }
}

void Enemy_Script::Start_Enemy_Shoot() {
  invokeRepeating(
      "Enemy_Shoot_Baloon", [this] { Enemy_Shoot_Baloon(); }, 0, 0.5);
}

void Enemy_Script::Enemy_Shoot_Baloon() {
  if (!Enemy_Water_Baloons || !Player) return;
  engine::Runtime& rt = runtime();
  const engine::Vec3 from = transform().position();
  engine::Object& balloon = rt.instantiate(Enemy_Water_Baloons, {from.x, kThrowHeight, from.z});
  thrown_.emplace_back(balloon);
  const engine::Vec3 runner = Player->transform().position();
  if (auto* body = balloon.get<engine::Rigidbody>()) {
    // Back along the road towards the runner, by the distance between them (the enemy's
    // distance from the world's origin would make throws ever faster along the road).
    const engine::Vec3 push{runner.x - from.x, kThrowHeight, runner.z - from.z};
    // An enemy at x 5, z 140 and a runner at x -5, z 100 give a push of (-10, 5, -40). The upward
    // part is fixed, while the rest grows with the distance.
    body->addForce(push * (200 * kNominalFrame));
  }
  rt.destroy(balloon, balloonLifetime);
  if (Level_Manager_Script* manager = Level_Manager_Script::instance(rt)) manager->trackThrown(balloon);
}

}  // namespace splashrun
