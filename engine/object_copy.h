#pragma once

#include "engine/math.h"

namespace engine {

class Object;

// Copies a live object with its components and its children (depth first, inactive ones
// included, those marked for destruction left out), as the scene holds them now. The copy gets
// the source's name, tag and active flags, stands at the source's world pose (position, rotation
// and scale: its children keep their local values), and goes under `parent` (top level when null). Components
// are copied through their clone(); one that cannot be copied is left out and logged. Refs inside the copies
// keep their targets. The copies wake (awake, onEnable) once the whole copy is built, as a template copy
// does. A parent inside the source itself would make the copy endless: the copy then goes top level.
Object& copyObject(const Object& source, Object* parent = nullptr);
// The same, placed at a world position and rotation.
Object& copyObject(const Object& source, Vec3 position, Quat rotation, Object* parent = nullptr);

}  // namespace engine
