// The clips the games share, and how the SDL sink mixes the sounds of the runtime's sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "desktop/clip_synth.h"
#include "desktop/sdl_audio_sink.h"
#include "engine/runtime.h"

namespace desktop::test {
namespace {

// The largest distance from zero, so a negative swing counts as much as a positive one; no samples
// at all give 0.
float peak(const std::vector<float>& samples) {
  float loudest = 0;
  for (float s : samples) loudest = std::max(loudest, std::abs(s));
  return loudest;
}

TEST(ClipSynth, EverySharedClipIsHeardWithinRangeAndSoundsItsOwn) {
  // Compares whole sample vectors, so two clips fall together only when their lengths and every
  // sample match.
  std::set<std::vector<float>> distinct;
  for (std::string_view name : kClipNames) {
    SCOPED_TRACE(std::string(name));
    std::vector<float> clip = synthesizeClip(name);
    ASSERT_FALSE(clip.empty());
    EXPECT_LT(clip.size(), static_cast<std::size_t>(10 * kSampleRate));
    EXPECT_GT(peak(clip), 0.1f) << "loud enough to hear";
    EXPECT_LE(peak(clip), 1.0f);
    // The move empties clip, so its size and peak have to be checked before this.
    distinct.insert(std::move(clip));
  }
  EXPECT_EQ(distinct.size(), std::size(kClipNames)) << "no two names share a sound";
  EXPECT_GT(peak(synthesizeClip("SomethingNew")), 0.1f) << "an unknown name still makes a sound";
}

class SinkTest : public ::testing::Test {
 protected:
  SinkTest() : sink(runtime, false) { runtime.setAudioSink(&sink); }
  // The sink is declared after the runtime and so is destroyed first; detaching it here keeps the
  // runtime from holding a pointer to a dead sink.
  ~SinkTest() override { runtime.setAudioSink(nullptr); }

  // The runtime owns the new object and its source, so the reference is good only until that
  // object is destroyed. Playing is left to the test.
  engine::AudioSource& source(const char* clip, bool loop) {
    auto& s = runtime.createObject(clip).add<engine::AudioSource>();
    s.clip = clip;
    s.loop = loop;
    return s;
  }
  // The loudest sample of the next 1024.
  float nextPeak() {
    // Each call mixes the next stretch of sound and so moves the playing clips on; two calls in a
    // row measure different samples.
    std::vector<float> out(1024);
    sink.mixer().mix(out.data(), static_cast<int>(out.size()));
    return peak(out);
  }

  engine::Runtime runtime{engine::RuntimeOptions{0, 1.0 / 50, false}};
  SdlAudioSink sink;
};

TEST_F(SinkTest, ShortSoundsOfARemovedSceneEndButLoopsStop) {
  engine::AudioSource& click = source("button", false);
  engine::AudioSource& tune = source("music", true);
  click.play();
  tune.play();
  // Destroying only marks the objects. The frame below removes them, and click and tune must not
  // be touched after it.
  runtime.destroy(click.object());
  runtime.destroy(tune.object());
  runtime.frame(1.0 / 60);
  sink.update();
  EXPECT_EQ(sink.mixer().keys().size(), 1u) << "the click plays out, the tune stops";
  EXPECT_GT(nextPeak(), 0.05f);
  // With the call above, this makes 5 x 1024 = 5120 samples mixed, by which time the click must
  // have run out and left the mixer.
  for (int i = 0; i < 4; ++i) nextPeak();
  EXPECT_TRUE(sink.mixer().keys().empty()) << "and then the click is over";
}

TEST_F(SinkTest, MutedSourcesAndThePauseAreSilent) {
  engine::AudioSource& tune = source("music", true);
  tune.mute = true;
  tune.play();
  sink.update();
  EXPECT_EQ(nextPeak(), 0.0f);
  tune.mute = false;
  sink.update();
  // There is no second play() before this, so muting has to silence the source without stopping
  // it.
  EXPECT_GT(nextPeak(), 0.05f);
  runtime.setAudioPaused(true);
  sink.update();
  EXPECT_EQ(nextPeak(), 0.0f);
}

// A window in the background is silent, and its sounds go on from where they were when it comes
// back; the game's own pause still holds after it returns.
TEST_F(SinkTest, TheBackgroundSilencesEverySoundUntilTheWindowComesBack) {
  engine::AudioSource& tune = source("music", true);
  tune.play();
  sink.update();
  EXPECT_GT(nextPeak(), 0.05f);
  sink.setInBackground(true);
  EXPECT_TRUE(sink.mixer().paused()) << "at once: a minimised window runs no frames";
  EXPECT_EQ(nextPeak(), 0.0f);
  // The runtime itself is not paused here, so an update that copied only the game's pause to the
  // mixer would let the sound back in.
  sink.update();
  EXPECT_TRUE(sink.mixer().paused()) << "the game's frames do not undo it";
  EXPECT_EQ(sink.mixer().keys().size(), 1u) << "the tune keeps its place";
  sink.setInBackground(false);
  EXPECT_FALSE(sink.mixer().paused());
  EXPECT_GT(nextPeak(), 0.05f);
  // No update() runs from here to the last check, so returning from the background must itself
  // respect the game's pause.
  runtime.setAudioPaused(true);
  sink.setInBackground(true);
  sink.setInBackground(false);
  EXPECT_TRUE(sink.mixer().paused()) << "back from the background, a paused game stays silent";
}

}  // namespace
}  // namespace desktop::test
