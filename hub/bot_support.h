#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/runtime.h"

namespace hub {

// Adds a bot of type `Bot` on a new persistent object of that name, so that it plays on across
// scene loads; returns the bot.
template <class Bot>
Bot& addBot(engine::Runtime& runtime, std::string name) {
  engine::Object& holder = runtime.createObject(std::move(name));
  runtime.keepAcrossLoads(holder);
  return holder.add<Bot>();
}

// Presses the shown control of that name as a player would; false when there is none (or it
// takes no press now).
bool pressControl(engine::Runtime& runtime, const char* objectName);

// What a bot's run of a game came to, as one line of JSON:
// {"game":G,"seconds":S,"frames":F,"games":N,"best":B,"max_live_objects":M}
std::string botReportJson(std::string_view game, double seconds, std::uint64_t frames, int games, int best,
                          std::size_t maxLiveObjects);

}  // namespace hub
