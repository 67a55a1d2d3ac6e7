#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lanedash/blocks.h"
#include "lanedash/bonus.h"
#include "lanedash/character.h"
#include "lanedash/obstacle.h"
#include "lanedash/sounds.h"
#include "tests/lanedash/lanedash_fixture.h"

namespace lanedash {
namespace {

using test::LanedashProcess;

// Hears what the game plays: the clip of every play request, and whether it was muted.
class RecordingSink final : public engine::AudioSink {
 public:
  // Holds copies of the source's values at the moment of the request, so a later change of the
  // source does not alter the record.
  struct Played {
    std::string clip;
    float volume;
    bool muted;
  };
  void play(engine::AudioSource& source) override {
    played.push_back({source.clip, source.volume, source.mute});
  }
  void stop(engine::AudioSource&) override {}

  // The effects played, the music aside.
  std::vector<std::string> clips() const {
    std::vector<std::string> names;
    for (const Played& p : played) {
      if (p.clip != kMusicClip) names.push_back(p.clip);
    }
    return names;
  }
  std::vector<Played> played;
};

class SoundTest : public ::testing::Test {
 protected:
  SoundTest() { p.runtime.setAudioSink(&sink); }
  // Members are destroyed in reverse order, the sink before the process. Without this reset the
  // process would hold a pointer to a dead sink while it shuts down.
  ~SoundTest() override { p.runtime.setAudioSink(nullptr); }

  // A still copy of a template at a point of the world.
  engine::Object& place(const engine::Template& what, engine::Vec3 at) {
    // A template may lack either component, so both are looked up and only the one found is
    // stopped.
    engine::Object& made = p.runtime.instantiate(what, at);
    if (auto* block = made.get<Obstacle>()) block->speed = 0;
    if (auto* bonus = made.get<Bonus>()) bonus->speed = 0;
    return made;
  }
  engine::Vec3 pieceAt(GameManager_Lanedash& manager) {
    return manager.character->child(0)->transform().position();
  }

  LanedashProcess p;
  RecordingSink sink;
};

TEST_F(SoundTest, EachEventOfAGamePlaysItsClip) {
  GameManager_Lanedash& manager = p.startGame();  // the start control is a button
  EXPECT_EQ(sink.clips(), std::vector<std::string>{"button"});

  sink.played.clear();
  place(bonusTemplates()[0], pieceAt(manager));
  p.harness.frames(3);
  EXPECT_EQ(sink.clips(), std::vector<std::string>{"pickup"});

  sink.played.clear();
  // Placed right on the object that ends a block's way, so it counts as passed at once. Its three
  // parts must still give a single sound.
  place(bigBlockTemplates()[4], p.runtime.find("Destroyer")->transform().position());  // three parts
  p.harness.frames(3);
  EXPECT_EQ(sink.clips(), std::vector<std::string>{"pass"}) << "one block passing is heard once";

  sink.played.clear();
  place(miniBlockTemplates()[0], pieceAt(manager));
  p.harness.frames(3);
  ASSERT_FALSE(sink.clips().empty());
  // Only the first clip is fixed, because this hit takes the single life and further sounds may
  // follow it.
  EXPECT_EQ(sink.clips().front(), "hit");
}

TEST_F(SoundTest, GameOverSoundsAFanfareOnlyForANewBest) {
  struct Case {
    int storedBest, score;
    const char* clip;
  };
  // One process serves all rows, so the best is stored anew before each game. 10 against 10 is no
  // new best; 11 is.
  for (const Case& c : {Case{10, 5, "gameover"}, Case{10, 10, "gameover"}, Case{10, 11, "newbest"}}) {
    SCOPED_TRACE(c.score);
    p.settings.setInt("Lanedash_Highscore", c.storedBest);
    GameManager_Lanedash& manager = p.startGame();
    sink.played.clear();
    manager.score = c.score;
    manager.life = 0;
    p.harness.frames(2);
    EXPECT_EQ(sink.clips(), std::vector<std::string>{c.clip});
  }
}

TEST_F(SoundTest, MenuSwitchMutesEverySoundAndIsRemembered) {
  p.open("MainMenu");
  // Stays valid while the menu is open; after the later scene changes the caption is looked up
  // again.
  engine::Object* caption = p.runtime.find("SoundButton")->child(0);
  EXPECT_EQ(caption->get<engine::Label>()->text, "SES: AÇIK");
  ASSERT_TRUE(p.harness.press("SoundButton"));
  p.harness.frames(1);
  EXPECT_EQ(caption->get<engine::Label>()->text, "SES: KAPALI");
  EXPECT_EQ(p.settings.getInt(kSoundMutedKey), 1);

  // The play scene hears the switch too, and the menu shows it as it was left.
  p.open("Main");
  sink.played.clear();
  ASSERT_TRUE(p.harness.press("StartButton"));
  p.harness.frames(1);
  // A muted sound is still requested, only marked as muted, so the click has to be recorded here.
  ASSERT_EQ(sink.played.size(), 1u);
  EXPECT_TRUE(sink.played[0].muted);
  p.open("MainMenu");
  EXPECT_EQ(p.runtime.find("SoundButton")->child(0)->get<engine::Label>()->text, "SES: KAPALI");
  ASSERT_TRUE(p.harness.press("SoundButton"));
  p.harness.frames(1);
  EXPECT_TRUE(soundOn(p.runtime));
  // The switch takes effect before its own click is played, so the last request is already
  // audible.
  EXPECT_FALSE(sink.played.back().muted) << "switching sound on is heard";
}

// The menu and the game each start the looping tune with the scene; the switch silences it at
// once, and a scene opened with the sound off starts it silent.
TEST_F(SoundTest, MusicLoopsUnderTheMenuAndTheGameAndFollowsTheSwitch) {
  auto music = [&]() -> engine::AudioSource& { return *p.runtime.find("Music")->get<engine::AudioSource>(); };
  for (const char* scene : {"MainMenu", "Main"}) {
    SCOPED_TRACE(scene);
    sink.played.clear();
    p.open(scene);
    ASSERT_FALSE(sink.played.empty());
    EXPECT_EQ(sink.played.front().clip, kMusicClip);
    EXPECT_FALSE(sink.played.front().muted);
    EXPECT_TRUE(music().loop);
    EXPECT_TRUE(music().isPlaying());
  }
  p.open("MainMenu");
  ASSERT_TRUE(p.harness.press("SoundButton"));
  EXPECT_TRUE(music().mute) << "switched off, the tune goes silent at once";
  p.open("Main");
  EXPECT_TRUE(music().isPlaying());
  EXPECT_TRUE(music().mute);
  p.open("MainMenu");
  ASSERT_TRUE(p.harness.press("SoundButton"));
  EXPECT_FALSE(music().mute);
}

}  // namespace
}  // namespace lanedash
