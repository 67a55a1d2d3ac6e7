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
  // A source removed with its object (a scene change) lets a short sound play out, so the
  // click of the button that left the scene is heard; loops and explicit stops end at once.
  if (source.object().markedForDestruction() && !mixer_.looping(key)) return;
  mixer_.stop(key);
}

void SdlAudioSink::setInBackground(bool inBackground) {
  inBackground_ = inBackground;
  mixer_.setPaused(inBackground_ || runtime_.audioPaused());
}

void SdlAudioSink::update() {
  mixer_.setPaused(inBackground_ || runtime_.audioPaused());
  for (auto it = sources_.begin(); it != sources_.end();) {
    engine::AudioSource* source = it->second.get();
    if (!mixer_.playing(it->first)) {
      it = sources_.erase(it);  // its sound ran out
      continue;
    }
    if (!source) {
      // Removed with its scene: a loop stops, a short sound plays out (the click of the
      // button that left the scene).
      if (mixer_.looping(it->first)) mixer_.stop(it->first);
      it = sources_.erase(it);
      continue;
    }
    mixer_.set(it->first, source->volume, source->mute);
    ++it;
  }
}

}  // namespace desktop
