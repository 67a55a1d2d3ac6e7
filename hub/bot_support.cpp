/*
 * Lets a bot press buttons by object name and formats its results; pressControl() goes through
 * Button::click(), so the button's own refusals apply but the pointer's tap guard does not.
 */
#include "hub/bot_support.h"

#include <fmt/format.h>

#include "engine/ui/button.h"

namespace hub {

bool pressControl(engine::Runtime& runtime, const char* objectName) {
  engine::Object* control = runtime.find(objectName);
  auto* button = control ? control->get<engine::Button>() : nullptr;
  return button && button->click();
}

std::string botReportJson(std::string_view game, double seconds, std::uint64_t frames, int games, int best,
                          std::size_t maxLiveObjects) {
  // Doubled braces print as single ones.
  return fmt::format(R"({{"game":"{}","seconds":{},"frames":{},"games":{},"best":{},"max_live_objects":{}}})",
                     game, seconds, frames, games, best, maxLiveObjects);
}

}  // namespace hub
