/*
 * Stops the source, swaps its clip and plays again; without a source nothing happens.
 */
#include "splashrun/audio_manager.h"

namespace splashrun {

void AudioManager::Change_BGM(const std::string& music) {
  engine::AudioSource* source = Background_Music.get();
  if (!source || source->clip == music) return;
  source->stop();
  source->clip = music;
  source->play();
}

}  // namespace splashrun
