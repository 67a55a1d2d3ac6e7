#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/label.h"

namespace splashrun {

// Shows the plate (the image on this object) only while its label has something to say, so
// that a label the game empties between uses leaves no dark box behind.
class Plate_Follows_Text : public engine::Component {
 public:
  engine::Ref<engine::Label> text;

  void lateUpdate() override;
};

}  // namespace splashrun
