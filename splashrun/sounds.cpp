/*
 * Builds an audio source for each short sound and plays them by number from anywhere in the game.
 * buildSounds stores each source at its table position, so a Sound value picks both the clip and
 * its source. playSound then goes through the RunSounds that registered itself in awake.
 */
#include "splashrun/sounds.h"

#include <string>

#include "engine/runtime.h"
#include "splashrun/audio_manager.h"
#include "splashrun/latest_instance.h"

namespace splashrun {

namespace {
struct SoundEntry {
  const char* clip;
  float volume;
};

// In the order of Sound; the frequent ones (swipes, throws) stay under the rare ones.
constexpr std::array<SoundEntry, static_cast<std::size_t>(Sound::Count)> kSounds{{
    {"button", 0.5f},
    {"swipe", 0.35f},
    {"jump", 0.6f},
    {"roll", 0.5f},
    {"pickup", 0.6f},
    {"powerup", 0.8f},
    {"throw", 0.3f},
    {"splash", 0.7f},
    {"crash", 0.9f},
}};
}  // namespace

void RunSounds::awake() {
  becomeLatestInstance(*this);
}

void RunSounds::play(Sound sound) {
  engine::AudioSource* source = sources_[static_cast<std::size_t>(sound)].get();
  if (!source) return;
  // Decided anew on each play, so a change of the music volume takes effect with the next sound.
  // Without linked music the sound is audible.
  source->mute = music && music->Background_Music && music->Background_Music->volume <= 0;
  source->play();
}

RunSounds& buildSounds(engine::Runtime& runtime) {
  engine::Object& holder = runtime.createObject("Sounds");
  auto& sounds = holder.add<RunSounds>();
  for (std::size_t i = 0; i < kSounds.size(); ++i) {
    engine::Object& child = runtime.createObject(std::string("Sound_") + kSounds[i].clip, &holder);
    auto& source = child.add<engine::AudioSource>();
    source.clip = kSounds[i].clip;
    source.volume = kSounds[i].volume;
    sounds.sources_[i] = source;
  }
  return sounds;
}

void playSound(engine::Runtime& runtime, Sound sound) {
  if (auto* sounds = latestInstance<RunSounds>(runtime)) sounds->play(sound);
}

}  // namespace splashrun
