#pragma once

#include "engine/component.h"

namespace account {

// Registers the device with the push-notification service once per run. One per process;
// a second one removes its own component.
class OneSignalInit : public engine::Component {
 public:
  static OneSignalInit* Instance(engine::Runtime& runtime);

  void awake() override;
  void start() override;
};

}  // namespace account
