/*
 * Moves a label's alpha one share per frame, looking the label up again after each wait.
 */
#include "lanedash/fade.h"

#include <algorithm>

#include "engine/runtime.h"

namespace lanedash {

engine::Routine fadeLabel(engine::Ref<engine::Label> label, float endValue, float duration) {
  if (!label) co_return;
  const float start = label->color.a;
  float elapsed = 0;
  while (elapsed < duration) {
    engine::Label* target = label.get();
    if (!target) co_return;
    elapsed += static_cast<float>(target->runtime().deltaTime());
    // Fading from 1 to 0 over 2 seconds, 0.5 elapsed gives 0.75.
    target->color.a = start + (endValue - start) * std::min(1.0f, elapsed / duration);
    co_await engine::nextFrame();
  }
}

}  // namespace lanedash
