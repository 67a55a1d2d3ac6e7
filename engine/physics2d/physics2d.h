#pragma once

#include <memory>

#include "engine/math.h"
#include "engine/physics.h"

namespace engine {

class Runtime;

// The 2D physics world of a runtime, on Box2D. Made on first use and stepped by the
// runtime's fixed steps; bodies and colliders join it as they are enabled.
class Physics2D : public PhysicsSystem {
 public:
  static Physics2D& of(Runtime& runtime);

  explicit Physics2D(Runtime& runtime);
  ~Physics2D() override;

  Vec2 gravity() const;
  void setGravity(Vec2 gravity);
  void step(double seconds) override;

 private:
  struct World;
  std::unique_ptr<World> world_;
};

}  // namespace engine
