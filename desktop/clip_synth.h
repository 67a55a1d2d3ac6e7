#pragma once

#include <string_view>
#include <vector>

namespace desktop {

inline constexpr int kSampleRate = 44100;

// Makes a game sound from its clip name, mono float samples in -1..1 at kSampleRate. Names
// are matched by what they contain: "music" (a looping tune), "hit"/"crash", "bonus"/"coin"/
// "point", "click"/"button", "gameover"/"lose", "jump"/"flap", "splash"/"throw"; any other
// name gets a short blip of its own pitch, so every clip is heard.
std::vector<float> synthesizeClip(std::string_view name);

}  // namespace desktop
