#pragma once

#include <SDL.h>

#include <map>
#include <string>

#include "desktop/sound_mixer.h"
#include "engine/ref.h"
#include "engine/render/audio_source.h"

namespace engine {
class Runtime;
}

namespace desktop {

// The runtime's sounds through SDL audio: each AudioSource's clip is synthesised from its
// name (see clip_synth.h) the first time it plays. update() (once a frame) follows the
// sources' volume and mute, the runtime's audio pause, and drops sounds of removed sources.
// While the window is in the background everything is silent, whatever the game asks.
// Without an audio device it logs one line and stays silent; the game runs the same.
class SdlAudioSink final : public engine::AudioSink {
 public:
  // With `openDevice` false no device is opened (the mixer still runs, for tests).
  explicit SdlAudioSink(engine::Runtime& runtime, bool openDevice = true);
  ~SdlAudioSink() override;
  SdlAudioSink(const SdlAudioSink&) = delete;
  SdlAudioSink& operator=(const SdlAudioSink&) = delete;

  void play(engine::AudioSource& source) override;
  void stop(engine::AudioSource& source) override;
  void update();
  // The window went to the background (true) or came back (false). Takes effect at once: the
  // window runs no frames, and so no update(), while it is minimised.
  void setInBackground(bool inBackground);

  bool hasDevice() const { return device_ != 0; }
  SoundMixer& mixer() { return mixer_; }

 private:
  static void callback(void* self, Uint8* stream, int bytes);
  static std::uint64_t keyOf(const engine::AudioSource& source);
  Samples clip(const std::string& name);

  engine::Runtime& runtime_;
  SoundMixer mixer_;
  bool inBackground_ = false;
  SDL_AudioDeviceID device_ = 0;
  bool ownsAudioSubsystem_ = false;
  std::map<std::string, Samples> clips_;
  std::map<std::uint64_t, engine::Ref<engine::AudioSource>> sources_;
};

}  // namespace desktop
