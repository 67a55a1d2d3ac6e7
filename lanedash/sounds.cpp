#include "lanedash/sounds.h"

#include <iterator>
#include <string>

#include "engine/runtime.h"

namespace lanedash {

namespace {
struct SoundEntry {
  Sound sound;
  const char* clip;
  float volume;
};

// Levels chosen so the frequent sounds (a block passing, a button) stay under the rare ones
// (a hit, the game over, a new best).
constexpr SoundEntry kSounds[] = {
    {Sound::Button, "button", 0.5f}, {Sound::Pickup, "pickup", 0.7f},     {Sound::Pass, "pass", 0.3f},
    {Sound::Hit, "hit", 0.9f},       {Sound::GameOver, "gameover", 0.8f}, {Sound::NewBest, "newbest", 0.8f},
};
// The table is indexed by the enum.
constexpr bool inEnumOrder() {
  // Runs at compile time: clipName uses the enum value as an index, so swapping two rows stops the
  // build instead of returning another sound's clip.
  for (std::size_t i = 0; i < std::size(kSounds); ++i) {
    if (static_cast<std::size_t>(kSounds[i].sound) != i) return false;
  }
  return true;
}
// A new sound needs a row, a new count here and a larger sources_ array in GameSounds, whose size
// this check does not cover.
static_assert(inEnumOrder() && std::size(kSounds) == 6);
}  // namespace

std::string_view clipName(Sound sound) {
  return kSounds[static_cast<int>(sound)].clip;
}

bool soundOn(engine::Runtime& runtime) {
  return runtime.settings().getInt(kSoundMutedKey) != 1;
}

void setSoundOn(engine::Runtime& runtime, bool on) {
  runtime.settings().setInt(kSoundMutedKey, on ? 0 : 1);
  if (auto* sounds = runtime.findObjectOfType<GameSounds>()) sounds->followSoundSwitch();
}

void GameSounds::start() {
  followSoundSwitch();
  if (engine::AudioSource* music = music_.get()) music->play();
}

void GameSounds::followSoundSwitch() {
  if (engine::AudioSource* music = music_.get()) music->mute = !soundOn(runtime());
}

void GameSounds::play(Sound sound) {
  engine::AudioSource* source = sources_[static_cast<int>(sound)].get();
  // A slot is null until buildSounds fills it; the request is then dropped.
  if (!source) return;
  // A muted source is still started, and switching the sound back on reaches it at its next play.
  source->mute = !soundOn(runtime());
  source->play();
}

GameSounds& buildSounds(engine::Runtime& runtime) {
  engine::Object& holder = runtime.createObject("Sounds");
  auto& sounds = holder.add<GameSounds>();
  for (const SoundEntry& entry : kSounds) {
    engine::Object& child = runtime.createObject(std::string("Sound_") + entry.clip, &holder);
    auto& source = child.add<engine::AudioSource>();
    source.clip = entry.clip;
    source.volume = entry.volume;
    sounds.sources_[static_cast<int>(entry.sound)] = engine::Ref<engine::AudioSource>(source);
  }
  // Under the effects, so a hit or a bonus is still heard over it.
  auto& music = runtime.createObject("Music", &holder).add<engine::AudioSource>();
  music.clip = kMusicClip;
  music.loop = true;
  music.volume = 0.35f;
  sounds.music_ = engine::Ref<engine::AudioSource>(music);
  return sounds;
}

void playSound(engine::Runtime& runtime, Sound sound) {
  if (auto* sounds = runtime.findObjectOfType<GameSounds>()) sounds->play(sound);
}

}  // namespace lanedash
