#pragma once

namespace engine {
class Runtime;
}

namespace runcheck {

// The 3D showcase: a three-lane road under the world bend, which swings back and forth, with
// boxes, balls and capsules raining onto it, colliding and rolling away.
void buildWorld3DScene(engine::Runtime& runtime);

}  // namespace runcheck
