/*
 * Moves the camera with the ball, removes pieces that touch a remover, and spins pickup pictures,
 * each as a small independent component driven by the engine's update or contact callbacks.
 */
#include "skyhoop/course_companions.h"

#include "engine/physics2d/collider2d.h"
#include "engine/runtime.h"

namespace skyhoop {

namespace {
constexpr float kCameraLead = 2;

void removeOnce(engine::Runtime& runtime, engine::Object& other) {
  // One piece can reach a remover through several contacts; the mark keeps it from being destroyed
  // twice.
  if (!other.markedForDestruction()) runtime.destroy(other);
}
}  // namespace

void CameraFollow::update() {
  const engine::Object* ball = followGameObject.get();
  if (!ball) return;
  engine::Transform& own = transform();
  const engine::Vec3 at = own.position();
  own.setPosition({ball->transform().position().x + kCameraLead, at.y, at.z});
  own.setRotation(engine::Quat::identity());
}

void Delete::onCollisionEnter2D(const engine::Collision2D& collision) {
  removeOnce(runtime(), collision.object());
}

void Delete::onTriggerEnter2D(engine::Collider2D& other) {
  removeOnce(runtime(), other.object());
}

void PlaneRotation::update() {
  transform().rotate({0, 0, -1});
}

}  // namespace skyhoop
