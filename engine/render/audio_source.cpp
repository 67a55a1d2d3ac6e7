/*
 * Tracks whether a sound is playing and forwards starts and stops to the audio sink, if any.
 */
#include "engine/render/audio_source.h"

#include "engine/runtime.h"

namespace engine {

void AudioSource::play() {
  playing_ = true;
  ++timesPlayed_;
  if (AudioSink* sink = runtime().audioSink()) sink->play(*this);
}

void AudioSource::stop() {
  // A repeated stop does not reach the sink.
  if (!playing_) return;
  playing_ = false;
  if (AudioSink* sink = runtime().audioSink()) sink->stop(*this);
}

}  // namespace engine
