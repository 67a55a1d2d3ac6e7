/*
 * Sums the keyed voices into one mono float buffer. The methods share one mutex, so a change lands
 * between two mixes, not inside one. A voice stays in the map from start() until stop() or until
 * mix() reaches its end, so playing() only looks for the key.
 */
#include "desktop/sound_mixer.h"

#include <algorithm>

namespace desktop {

void SoundMixer::start(std::uint64_t key, Samples samples, float volume, bool loop, bool muted) {
  // Returns before touching the map, so a sound already playing under the key goes on.
  if (!samples || samples->empty()) return;
  std::lock_guard lock(mutex_);
  voices_[key] = Voice{std::move(samples), 0, std::clamp(volume, 0.0f, 1.0f), loop, muted};
}

void SoundMixer::stop(std::uint64_t key) {
  std::lock_guard lock(mutex_);
  voices_.erase(key);
}

void SoundMixer::set(std::uint64_t key, float volume, bool muted) {
  std::lock_guard lock(mutex_);
  if (auto it = voices_.find(key); it != voices_.end()) {
    it->second.volume = std::clamp(volume, 0.0f, 1.0f);
    it->second.muted = muted;
  }
}

void SoundMixer::setPaused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
}

bool SoundMixer::paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

bool SoundMixer::playing(std::uint64_t key) const {
  std::lock_guard lock(mutex_);
  return voices_.contains(key);
}

bool SoundMixer::looping(std::uint64_t key) const {
  std::lock_guard lock(mutex_);
  auto it = voices_.find(key);
  return it != voices_.end() && it->second.loop;
}

std::vector<std::uint64_t> SoundMixer::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::uint64_t> keys;
  for (const auto& [key, voice] : voices_) keys.push_back(key);
  return keys;
}

void SoundMixer::mix(float* out, int frames) {
  std::fill(out, out + std::max(frames, 0), 0.0f);
  std::lock_guard lock(mutex_);
  if (paused_) return;
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& voice = it->second;
    const std::vector<float>& samples = *voice.samples;
    // A muted sound keeps running silently, so unmuting resumes it in step.
    float gain = voice.muted ? 0.0f : voice.volume;
    bool ended = false;
    for (int i = 0; i < frames; ++i) {
      if (voice.position >= samples.size()) {
        if (!voice.loop) {
          ended = true;
          break;
        }
        // start() refuses empty samples, so index 0 exists after the wrap.
        voice.position = 0;
      }
      out[i] += samples[voice.position++] * gain;
    }
    // The second test catches a sound that ends exactly with the buffer: 1024 samples in 1024
    // frames leave ended false but position at 1024.
    if (ended || (!voice.loop && voice.position >= samples.size())) {
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
  // Clamped after the sum: voices at 0.8 and 0.7 add to 1.5, written as 1.
  for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace desktop
