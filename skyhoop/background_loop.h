#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/render/camera.h"

namespace skyhoop {

// Sits on the camera and turns each background layer (one sprite) into a row of tiles that
// never runs out: at start it lays copies side by side from x = 0 over twice the view's
// half-width, and after every frame it moves the tile that fell behind the view to the front
// of the row (or back, when the camera goes left). It can also drift the camera.
class BackgroundLoop : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Object>> levels;
  engine::Ref<engine::Camera> mainCamera;
  // The world point of the screen's top-right corner, taken at start; x is the half-width.
  engine::Vec2 screenBounds;
  float choke = 0;
  float scrollSpeed = 0;

  void start() override;
  void update() override;
  void lateUpdate() override;

 private:
  void loadChildObjects(engine::Object& level);
  void repositionChildObjects(engine::Object& level);
};

}  // namespace skyhoop
