#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/render/audio_source.h"

namespace engine {
class Runtime;
}

namespace lanedash {

// What the player hears in Lanedash. Each sound plays a clip the front end makes from its
// name (the clip names are shared by all the hub's games).
enum class Sound { Button, Pickup, Pass, Hit, GameOver, NewBest };

std::string_view clipName(Sound sound);

// Lanedash's own looping tune, under the menu and the game.
inline constexpr const char* kMusicClip = "calm music";

// Settings key: 1 while the player has switched the sound off; absent or 0 means on.
inline constexpr const char* kSoundMutedKey = "SoundMuted";

bool soundOn(engine::Runtime& runtime);
// Stores the switch; the scene's music follows it at once.
void setSoundOn(engine::Runtime& runtime, bool on);

// The scene's sounds: one audio source for each, at its own level, so different sounds
// overlap and a repeated one starts again from its beginning; and the music, which starts with
// the scene and loops, silent while the sound is switched off.
class GameSounds : public engine::Component {
 public:
  void start() override;
  void play(Sound sound);
  // Mutes or unmutes the music as the switch stands.
  void followSoundSwitch();

 private:
  friend GameSounds& buildSounds(engine::Runtime& runtime);
  engine::Ref<engine::AudioSource> sources_[6];
  engine::Ref<engine::AudioSource> music_;
};

// Makes the scene's "Sounds" object.
GameSounds& buildSounds(engine::Runtime& runtime);

// Plays a sound on the scene's GameSounds; nothing when the scene has none.
void playSound(engine::Runtime& runtime, Sound sound);

}  // namespace lanedash
