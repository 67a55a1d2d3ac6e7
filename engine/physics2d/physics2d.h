#pragma once

#include <memory>

#include "engine/math.h"
#include "engine/physics.h"

namespace engine {

class Runtime;
class Collider2D;
class Rigidbody2D;

// The 2D physics world of a runtime, on Box2D. Made on first use and stepped by the
// runtime's fixed steps; bodies and colliders join it as they are enabled and leave it
// as they are disabled or destroyed.
//
// Before each step it pushes what code changed (poses moved by code, body settings,
// collider shapes); after it, it writes the poses of moving bodies back to their objects
// and hands out the contact callbacks the step found, in the order they were found.
class Physics2D final : public PhysicsSystem {
 public:
  static Physics2D& of(Runtime& runtime);

  explicit Physics2D(Runtime& runtime);
  ~Physics2D() override;
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  Vec2 gravity() const;
  void setGravity(Vec2 gravity);
  void step(double seconds) override;

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  struct World;

  void addCollider(Collider2D& collider);
  void removeCollider(Collider2D& collider);
  void addBody(Rigidbody2D& body);
  void removeBody(Rigidbody2D& body);

  std::unique_ptr<World> world_;
};

}  // namespace engine
