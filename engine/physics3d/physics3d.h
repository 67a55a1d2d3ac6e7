#pragma once

#include <memory>

#include "engine/math.h"
#include "engine/physics.h"

namespace engine {

class Runtime;
class Collider3D;
class Rigidbody;

// The 3D physics world of a runtime, on Bullet. Made on first use and stepped by the
// runtime's fixed steps; bodies and colliders join it as they are enabled and leave it as
// they are disabled or destroyed. Bodies never sleep.
//
// Before each step it pushes what code changed (poses moved by code, body settings,
// collider shapes); after it, it writes the poses of dynamic bodies back to their objects
// and hands out the contact and trigger callbacks of the step: pairs ordered by their
// colliders' ids, exits of colliders that left the world first.
class Physics3D final : public PhysicsSystem {
 public:
  static Physics3D& of(Runtime& runtime);

  explicit Physics3D(Runtime& runtime);
  ~Physics3D() override;
  Physics3D(const Physics3D&) = delete;
  Physics3D& operator=(const Physics3D&) = delete;

  Vec3 gravity() const;
  void setGravity(Vec3 gravity);
  void step(double seconds) override;

 private:
  friend class Collider3D;
  friend class Rigidbody;
  struct World;

  void addCollider(Collider3D& collider);
  void removeCollider(Collider3D& collider);
  void addBody(Rigidbody& body);
  void removeBody(Rigidbody& body);
  static bool inWorld(const Collider3D& collider);
  // Files the body at once under the kind (kinematic or dynamic) its component asks for now.
  void takeKind(Rigidbody& body);
  // The body the collider belongs to, from the world's record while it takes part.
  static Rigidbody* bodyOf(const Collider3D& collider);

  std::unique_ptr<World> world_;
};

}  // namespace engine
