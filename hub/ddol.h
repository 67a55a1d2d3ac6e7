#pragma once

#include "engine/component.h"
#include "engine/runtime.h"

namespace hub {

// Marks its whole object to survive every scene load.
class DDOL : public engine::Component {
 public:
  void awake() override { runtime().keepAcrossLoads(object()); }
};

}  // namespace hub
