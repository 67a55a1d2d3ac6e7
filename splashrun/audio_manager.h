#pragma once

#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/render/audio_source.h"

namespace splashrun {

// The background music of the scene.
class AudioManager : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> Background_Music;

  // Switches to `music` unless that clip is already set (then the music goes on).
  void Change_BGM(const std::string& music);
};

}  // namespace splashrun
