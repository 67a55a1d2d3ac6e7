#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace desktop {

using Samples = std::shared_ptr<const std::vector<float>>;

// Mixes the playing sounds into one mono stream. The game's thread starts, stops and sets
// sounds; the audio device's thread calls mix(). Sounds are named by a key (the source).
class SoundMixer {
 public:
  // Starts (or restarts) the key's sound from its beginning.
  void start(std::uint64_t key, Samples samples, float volume, bool loop, bool muted);
  void stop(std::uint64_t key);
  void set(std::uint64_t key, float volume, bool muted);
  // While paused, mix() writes silence and every sound keeps its place.
  void setPaused(bool paused);
  bool paused() const;

  bool playing(std::uint64_t key) const;
  bool looping(std::uint64_t key) const;
  std::vector<std::uint64_t> keys() const;
  // Fills `frames` samples; sounds that are not looped end and are removed.
  void mix(float* out, int frames);

 private:
  struct Voice {
    Samples samples;
    std::size_t position = 0;
    float volume = 1;
    bool loop = false;
    bool muted = false;
  };
  mutable std::mutex mutex_;
  std::map<std::uint64_t, Voice> voices_;
  bool paused_ = false;
};

}  // namespace desktop
