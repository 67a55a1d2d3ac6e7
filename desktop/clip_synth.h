#pragma once

#include <string_view>
#include <vector>

namespace desktop {

inline constexpr int kSampleRate = 44100;

// The clips every game of the hub can play, named by what they mean. Each has a sound of
// its own: "button" (a press), "pickup" and "coin" (something caught), "pass" (an obstacle
// left behind), "hit" and "crash", "gameover", "newbest" (a short fanfare), "flap", "jump",
// "swipe", "roll", "powerup", "splash", "throw", "music" (a looping tune) and "calm music" (a
// slower, softer one).
inline constexpr std::string_view kClipNames[] = {
    "button", "pickup", "coin", "pass",    "hit",    "crash", "gameover", "newbest",   "flap",
    "jump",   "swipe",  "roll", "powerup", "splash", "throw", "music",    "calm music"};

// Makes a game sound from its clip name, mono float samples in -1..1 at kSampleRate. Names
// not in kClipNames are matched by what they contain ("bonus", "click", "lose", ...); any
// other name gets a short blip of its own pitch, so every clip is heard. A music name that
// says "boss" ("boss music") gets a quicker, higher tune of its own, one that says "calm" a
// slower, softer one.
std::vector<float> synthesizeClip(std::string_view name);

}  // namespace desktop
