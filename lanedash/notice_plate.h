#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/label.h"

namespace lanedash {

// A plate drawn behind a notice that moves and fades (the caught bonus's "+5", the used extra
// life): it keeps to the label's place and shows as much as the label does, so the text reads
// over whatever falls under it. The plate's object carries the image and sits under the same
// parent as the label, before it in the drawing order.
class NoticePlate : public engine::Component {
 public:
  engine::Ref<engine::Label> label;
  // The plate's alpha while the label is fully shown.
  float opacity = 0.9f;

  void lateUpdate() override;
};

}  // namespace lanedash
