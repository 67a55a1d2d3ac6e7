#pragma once

#include <string>

#include "engine/component.h"

namespace engine {

class AudioSource;

// Where sounds go: the front end's mixer. Headless runs have none.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void play(AudioSource& source) = 0;
  virtual void stop(AudioSource& source) = 0;
};

// A sound of the game: a named clip with a volume. The runtime's audio pause silences
// every source; a muted source plays silently.
class AudioSource : public Component {
 public:
  std::string clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;

  std::unique_ptr<Component> clone() const override {
    auto copy = std::make_unique<AudioSource>(*this);
    copy->playing_ = false;
    copy->timesPlayed_ = 0;
    return copy;
  }
  void play();
  void stop();
  bool isPlaying() const { return playing_; }
  int timesPlayed() const { return timesPlayed_; }

  void start() override {
    if (playOnAwake) play();
  }
  void onDisable() override { stop(); }

 private:
  bool playing_ = false;
  int timesPlayed_ = 0;
};

}  // namespace engine
