#pragma once

#include <array>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/render/audio_source.h"

namespace engine {
class Runtime;
}

namespace splashrun {

// The short sounds of a run, each with its own audio source so that they overlap. The clip
// names are those the front end makes sounds from.
enum class Sound { Button, Swipe, Jump, Roll, Pickup, PowerUp, Throw, Splash, Crash, Count };

class AudioManager;

class RunSounds : public engine::Component {
 public:
  // The scene's music: while it is switched off, the sounds are too.
  engine::Ref<AudioManager> music;

  void awake() override;
  // Plays the sound, silently while the music is switched off (the menu's sound button).
  void play(Sound sound);

 private:
  friend RunSounds& buildSounds(engine::Runtime& runtime);
  std::array<engine::Ref<engine::AudioSource>, static_cast<std::size_t>(Sound::Count)> sources_;
};

// Makes the scene's "Sounds" object.
RunSounds& buildSounds(engine::Runtime& runtime);

// Plays a sound on the scene's RunSounds; nothing when the scene has none.
void playSound(engine::Runtime& runtime, Sound sound);

}  // namespace splashrun
