#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/ref.h"

namespace skyhoop {

// Keeps the camera 2 units ahead of the ball along x, at its own height and depth, unturned.
class CameraFollow : public engine::Component {
 public:
  engine::Ref<engine::Object> followGameObject;

  void update() override;
};

// Removes whatever runs into it: a piece that has fallen behind the camera.
class Delete : public engine::Component {
 public:
  void onCollisionEnter2D(const engine::Collision2D& collision) override;
  // The 2D removers are trigger areas on a body of their own, so they never push a piece
  // aside; the pieces they overlap are removed as on a collision.
  void onTriggerEnter2D(engine::Collider2D& other) override;

  std::unique_ptr<engine::Component> clone() const override { return std::make_unique<Delete>(*this); }
};

// Turns its object by -1 degree a frame about its own z axis (a fixed step, not scaled by time).
class PlaneRotation : public engine::Component {
 public:
  void update() override;

  std::unique_ptr<engine::Component> clone() const override { return std::make_unique<PlaneRotation>(*this); }
};

}  // namespace skyhoop
