#include "desktop/clip_synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace desktop {

namespace {

constexpr double kTau = 6.283185307179586;

// Small deterministic noise source: the same clip sounds the same every run.
struct Noise {
  std::uint32_t state = 0x12345678u;
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }
};

std::vector<float> silence(double seconds) {
  return std::vector<float>(static_cast<std::size_t>(seconds * kSampleRate), 0.0f);
}

// Adds a tone gliding from `from` to `to` Hz, starting at `start` s, with a quick attack and
// an exponential decay.
void addTone(std::vector<float>& out, double start, double length, double from, double to, float level,
             double decay = 6, bool square = false) {
  std::size_t first = static_cast<std::size_t>(start * kSampleRate);
  std::size_t count = static_cast<std::size_t>(length * kSampleRate);
  double phase = 0;
  for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    double frequency = from + (to - from) * (t / length);
    phase += kTau * frequency / kSampleRate;
    double wave = square ? (std::sin(phase) >= 0 ? 0.6 : -0.6) : std::sin(phase);
    double envelope = std::min(1.0, t / 0.005) * std::exp(-decay * t / length);
    out[first + i] += static_cast<float>(wave * envelope * level);
  }
}

void addNoise(std::vector<float>& out, double length, float level, double decay) {
  Noise noise;
  float smoothed = 0;
  std::size_t count = std::min(out.size(), static_cast<std::size_t>(length * kSampleRate));
  for (std::size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    smoothed += 0.25f * (noise.next() - smoothed);  // a gentle low-pass takes the hiss off
    out[i] += smoothed * level * static_cast<float>(std::exp(-decay * t / length));
  }
}

std::vector<float> music() {
  // Eight bars of a simple tune over a bass line, 120 beats a minute, made to loop.
  constexpr double kBeat = 0.5;
  const double melody[] = {523.3, 659.3, 784.0, 659.3,  587.3, 698.5, 880.0, 698.5,
                           523.3, 659.3, 784.0, 1046.5, 987.8, 784.0, 587.3, 523.3};
  const double bass[] = {130.8, 174.6, 196.0, 130.8};
  std::vector<float> out = silence(16 * kBeat);
  for (int i = 0; i < 16; ++i) addTone(out, i * kBeat, kBeat, melody[i], melody[i], 0.16f, 4, true);
  for (int bar = 0; bar < 4; ++bar) {
    for (int beat = 0; beat < 4; ++beat) {
      addTone(out, (bar * 4 + beat) * kBeat, kBeat, bass[bar], bass[bar], 0.22f, 3);
    }
  }
  return out;
}

// The bonus stage's tune: a quicker, higher loop over a driving bass, four bars at 150 beats a
// minute.
std::vector<float> bossMusic() {
  constexpr double kBeat = 0.4;
  const double arpeggio[] = {659.3, 784.0, 987.8, 784.0, 698.5, 880.0, 1046.5, 880.0};
  const double bass[] = {164.8, 174.6, 196.0, 146.8};
  std::vector<float> out = silence(16 * kBeat);
  for (int i = 0; i < 32; ++i) {
    addTone(out, i * kBeat / 2, kBeat / 2, arpeggio[i % 8], arpeggio[i % 8], 0.13f, 5, true);
  }
  for (int i = 0; i < 16; ++i) addTone(out, i * kBeat, kBeat, bass[i / 4], bass[i / 4], 0.24f, 3);
  return out;
}

// A steady, unhurried loop for a game that asks for concentration: soft sine arpeggios in A minor
// over a low pulse, four bars at 100 beats a minute.
std::vector<float> calmMusic() {
  constexpr double kBeat = 0.6;
  const double chords[4][3] = {
      {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}, {164.8, 207.7, 246.9}};
  const double bass[] = {110.0, 87.3, 98.0, 82.4};
  std::vector<float> out = silence(16 * kBeat);
  for (int bar = 0; bar < 4; ++bar) {
    for (int step = 0; step < 8; ++step) {
      const double note = chords[bar][step % 3] * (step >= 6 ? 2 : 1);
      addTone(out, (bar * 8 + step) * kBeat / 2, kBeat, note, note, 0.14f, 5);
    }
    addTone(out, bar * 4 * kBeat, 4 * kBeat, bass[bar], bass[bar], 0.26f, 2.5);
  }
  return out;
}

bool has(const std::string& name, std::initializer_list<const char*> words) {
  return std::any_of(words.begin(), words.end(),
                     [&](const char* w) { return name.find(w) != std::string::npos; });
}

}  // namespace

std::vector<float> synthesizeClip(std::string_view clipName) {
  std::string name(clipName);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  std::vector<float> out;
  if (name == "pass") {
    // Frequent: a soft, low tick that does not tire.
    out = silence(0.07);
    addTone(out, 0, 0.07, 520, 440, 0.3f, 7);
  } else if (name == "newbest") {
    // A rising major arpeggio with a held top note.
    out = silence(1.0);
    const double notes[] = {523.3, 659.3, 784.0, 1046.5};
    for (int i = 0; i < 4; ++i)
      addTone(out, i * 0.12, i == 3 ? 0.6 : 0.16, notes[i], notes[i], 0.3f, 3, true);
  } else if (name == "coin") {
    out = silence(0.2);
    addTone(out, 0, 0.06, 988, 988, 0.35f, 2, true);
    addTone(out, 0.06, 0.14, 1319, 1319, 0.35f, 4, true);
  } else if (name == "flap") {
    out = silence(0.1);
    addNoise(out, 0.1, 0.35f, 6);
    addTone(out, 0, 0.1, 300, 520, 0.25f, 5);
  } else if (name == "swipe" || name == "roll") {
    out = silence(0.18);
    addNoise(out, 0.18, 0.4f, 4);
    if (name == "roll") addTone(out, 0, 0.18, 180, 110, 0.3f, 4);
  } else if (name == "crash") {
    // Heavier and longer than a hit: a thud with a rumble under it.
    out = silence(0.5);
    addNoise(out, 0.5, 0.6f, 4);
    addTone(out, 0, 0.4, 110, 40, 0.5f, 4);
  } else if (name == "powerup") {
    out = silence(0.45);
    addTone(out, 0, 0.45, 400, 1600, 0.3f, 2, true);
  } else if (name == "throw") {
    out = silence(0.2);
    addTone(out, 0, 0.2, 900, 300, 0.3f, 4);
  } else if (has(name, {"boss"}) && has(name, {"music", "theme", "song"})) {
    return bossMusic();
  } else if (has(name, {"calm"}) && has(name, {"music", "theme", "song"})) {
    return calmMusic();
  } else if (has(name, {"music", "theme", "song"})) {
    return music();
  } else if (has(name, {"gameover", "game_over", "lose", "fail", "death"})) {
    out = silence(0.9);
    addTone(out, 0.0, 0.3, 440, 415, 0.35f, 3, true);
    addTone(out, 0.3, 0.3, 349, 330, 0.35f, 3, true);
    addTone(out, 0.6, 0.3, 262, 196, 0.35f, 4, true);
  } else if (has(name, {"hit", "crash", "hurt", "explo"})) {
    out = silence(0.25);
    addNoise(out, 0.25, 0.6f, 5);
    addTone(out, 0, 0.2, 140, 60, 0.5f, 5);
  } else if (has(name, {"bonus", "point", "score", "collect", "pick"})) {
    out = silence(0.22);
    addTone(out, 0, 0.1, 880, 880, 0.35f, 3);
    addTone(out, 0.08, 0.14, 1320, 1320, 0.35f, 4);
  } else if (has(name, {"click", "button", "tap", "select"})) {
    out = silence(0.04);
    addTone(out, 0, 0.04, 1200, 900, 0.4f, 8);
  } else if (has(name, {"jump", "whoosh"})) {
    out = silence(0.16);
    addTone(out, 0, 0.16, 320, 760, 0.35f, 4);
  } else if (has(name, {"splash", "water", "balloon", "baloon"})) {
    out = silence(0.3);
    addNoise(out, 0.3, 0.5f, 6);
  } else {
    // Unknown names still make a sound: a blip whose pitch comes from the name.
    double pitch = 400 + static_cast<double>(std::hash<std::string>{}(name) % 600);
    out = silence(0.12);
    addTone(out, 0, 0.12, pitch, pitch, 0.3f, 5);
  }
  return out;
}

}  // namespace desktop
