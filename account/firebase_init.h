#pragma once

#include "engine/component.h"

namespace account {

// Switches the cloud platform's usage statistics on once its dependency check has answered.
class FirebaseInit : public engine::Component {
 public:
  void start() override;
};

}  // namespace account
