/*
 * Moves the camera a fixed share of the way towards the runner plus an offset in each physics
 * step, while a repeating timer adds random jolts. The shake stores no rest position: the follow
 * step draws the camera back.
 */
#include "splashrun/camera_script.h"

#include "engine/runtime.h"
#include "splashrun/latest_instance.h"
#include "splashrun/level_manager_script.h"
#include "splashrun/tags.h"

namespace splashrun {

Camera_Script* Camera_Script::instance(engine::Runtime& runtime) {
  return latestInstance<Camera_Script>(runtime);
}

void Camera_Script::awake() {
  becomeLatestInstance(*this);
  Player = runtime().find(tags::kMainPlayer);
}

void Camera_Script::fixedUpdate() {
  if (!Player) return;
  const Level_Manager_Script* manager = manager_.get(runtime());
  const engine::Vec3 offset = manager && manager->Is_Start ? Shop_Camera_Position : Camera_Position;
  const engine::Vec3 target = Player->transform().position() + offset;
  // At a factor of 0.1 and a standing runner, a gap of 10 shrinks to 9, then 8.1.
  transform().setPosition(engine::lerp(transform().position(), target, SmoothFactor));
}

void Camera_Script::ShakeIt() {
  invokeRepeating(
      "StartCameraShaking", [this] { StartCameraShaking(); }, 0, 0.005);
}

void Camera_Script::ShakeIt_By_Time() {
  ShakeIt();
  invoke(
      "StopCameraShaking", [this] { StopCameraShaking(); }, shakeTime);
}

void Camera_Script::StartCameraShaking() {
  engine::Random& random = runtime().random();
  const float m = shakeMagnetude;
  const float x = 2 * random.value() * m - m;
  const float y = 2 * random.value() * m - m;
  transform().translate({x, y, 0});
}

void Camera_Script::StopCameraShaking() {
  // Cancels by the name given in ShakeIt(), so the two strings must match.
  cancelInvoke("StartCameraShaking");
}

}  // namespace splashrun
