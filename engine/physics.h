#pragma once

namespace engine {

// A physics world driven by the runtime's fixed steps. After its step it hands out
// the contact callbacks it found; the runtime reports deltaTime() as the step length
// throughout.
class PhysicsSystem {
 public:
  virtual ~PhysicsSystem() = default;
  virtual void step(double seconds) = 0;
};

}  // namespace engine
