#include "desktop/sdl_audio_sink.h"

#include "desktop/clip_synth.h"
#include "engine/runtime.h"

namespace desktop {

SdlAudioSink::SdlAudioSink(engine::Runtime& runtime, bool openDevice) : runtime_(runtime) {
  if (!openDevice) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    runtime_.log().warning(std::string("No sound: SDL audio could not start: ") + SDL_GetError());
    return;
  }
  ownsAudioSubsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlAudioSink::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    runtime_.log().warning(std::string("No sound: no audio device: ") + SDL_GetError());
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudioSink::~SdlAudioSink() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioSink::callback(void* self, Uint8* stream, int bytes) {
  static_cast<SdlAudioSink*>(self)->mixer_.mix(reinterpret_cast<float*>(stream),
                                               bytes / static_cast<int>(sizeof(float)));
}

std::uint64_t SdlAudioSink::keyOf(const engine::AudioSource& source) {
  engine::Id id = source.id();
  return (static_cast<std::uint64_t>(id.index) << 32) | id.generation;
}

Samples SdlAudioSink::clip(const std::string& name) {
  auto it = clips_.find(name);
  if (it == clips_.end()) {
    it = clips_.emplace(name, std::make_shared<const std::vector<float>>(synthesizeClip(name))).first;
  }
  return it->second;
}

void SdlAudioSink::play(engine::AudioSource& source) {
  if (source.clip.empty()) return;
  std::uint64_t key = keyOf(source);
  sources_[key] = engine::Ref<engine::AudioSource>(source);
  mixer_.start(key, clip(source.clip), source.volume, source.loop, source.mute);
}

void SdlAudioSink::stop(engine::AudioSource& source) {
  std::uint64_t key = keyOf(source);
  sources_.erase(key);
  mixer_.stop(key);
}

void SdlAudioSink::update() {
  mixer_.setPaused(runtime_.audioPaused());
  for (auto it = sources_.begin(); it != sources_.end();) {
    engine::AudioSource* source = it->second.get();
    if (!source || !mixer_.playing(it->first)) {
      // Removed with its scene, or its sound ran out.
      mixer_.stop(it->first);
      it = sources_.erase(it);
      continue;
    }
    mixer_.set(it->first, source->volume, source->mute);
    ++it;
  }
}

}  // namespace desktop
