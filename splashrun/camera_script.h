#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "splashrun/latest_instance.h"

namespace engine {
class Object;
}

namespace splashrun {

class Level_Manager_Script;

// Keeps the camera behind the runner (one offset in the menu, another in a run) and shakes it.
class Camera_Script : public engine::Component {
 public:
  static Camera_Script* instance(engine::Runtime& runtime);

  engine::Ref<engine::Object> Player;
  engine::Vec3 Camera_Position;
  engine::Vec3 Shop_Camera_Position;
  float SmoothFactor = 0.1f;
  float shakeMagnetude = 0.05f;
  float shakeTime = 0.5f;

  void awake() override;
  void fixedUpdate() override;

  void ShakeIt();
  void ShakeIt_By_Time();
  void StartCameraShaking();
  void StopCameraShaking();

 private:
  InstanceSlot<Level_Manager_Script> manager_;  // read in every physics step
};

}  // namespace splashrun
