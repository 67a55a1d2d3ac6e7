/*
 * Runs whole games of the play scene in a scripted process and checks what the manager, the
 * spawner, the settings, the ads and the sent documents hold afterwards. Most tests begin with
 * startGame(), which opens "Main", presses the start control and runs one frame; tests about lives
 * or the start screen open "Main" themselves. A game is brought to its end by writing score, play
 * time or life into the manager and then running frames, since the manager acts on them in its own
 * steps. Settings that the scene reads while loading must be stored before it is opened.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/ui/label.h"
#include "lanedash/character.h"
#include "lanedash/game_manager_lanedash.h"
#include "lanedash/obstacle.h"
#include "tests/lanedash/lanedash_fixture.h"

namespace lanedash {
namespace {

using test::LanedashProcess;

// Keeps the character out of the game, so a long run is not ended by a block.
void withoutHits(GameManager_Lanedash& manager) {
  // Only the component is switched off and the object stays in the scene, so a test can switch it
  // on again once it wants a hit.
  manager.character->get<Character>()->setEnabled(false);
}

// Rounding to the nearest second would turn 59.98 into 60, so the cases just under a full minute
// must still show the old minute. Minutes are not carried into hours: 6000 s is 100 full minutes
// and shows as 100:00.
TEST(PlayTimeFormatTest, MinutesUnpaddedSecondsTwoDigitsRoundedDown) {
  struct Case {
    float seconds;
    const char* shown;
  };
  const Case cases[] = {{0, "0:00"},     {9.99f, "0:09"},   {59.98f, "0:59"},   {60, "1:00"},
                        {75.4f, "1:15"}, {605.5f, "10:05"}, {3599.9f, "59:59"}, {6000, "100:00"}};
  // The streamed seconds name the failing row, which the two compared texts alone would not.
  for (const Case& c : cases) EXPECT_EQ(formatPlayTime(c.seconds), c.shown) << c.seconds;
}

// One long game without hits, sampled every frame: the spawner's values at the stage times.
TEST(DifficultyLadderTest, SpawnerValuesFollowTheFiveStagesOverTime) {
  LanedashProcess p;
  GameManager_Lanedash& manager = p.startGame();
  withoutHits(manager);
  Spawner& spawner = p.spawner();

  // Values expected in the first frame whose play time has reached the given second. The game is
  // never reset between rows, so the rows must stay in ascending order of time.
  struct Checkpoint {
    float at;  // play time, seconds
    int stage;
    float delay;
    float speed;
    int variation;  // -1: any of 0, 1, 2
  };
  // The times keep clear of the moments of change, so a frame more or less does not matter: 4.5 s
  // and 5.5 s stand on both sides of the first change, which takes the delay from 2.0 to 1.8 and
  // the speed from 3.0 to 3.2. From 46 s on the delay rests at 0.7 while the speed still climbs
  // from 4.3 to 5.1, and stage 4 then lowers the speed to 5.0.
  const Checkpoint checkpoints[] = {
      {4.5f, 1, 2.0f, 3.0f, 0}, {5.5f, 1, 1.8f, 3.2f, 0}, {26, 1, 1.0f, 4.0f, 0},  {31, 2, 1.0f, 4.0f, 1},
      {36, 2, 0.9f, 4.1f, 1},   {46, 2, 0.7f, 4.3f, 1},   {58, 2, 0.7f, 4.5f, 1},  {61, 3, 0.7f, 4.5f, 2},
      {71, 3, 0.7f, 4.9f, 2},   {76, 3, 0.7f, 5.1f, 2},   {99, 3, 0.7f, 5.1f, 2},  {101, 4, 0.7f, 5.0f, 1},
      {149, 4, 0.7f, 5.0f, 1},  {151, 5, 0.5f, 6.0f, 0},  {179, 5, 0.5f, 6.0f, 0}, {215, 5, 0.5f, 6.0f, -1},
  };
  // Starts with the current stage, so back() has a value from the first frame and only changes are
  // appended.
  std::vector<int> stagesSeen{manager.stage};
  for (const Checkpoint& c : checkpoints) {
    while (manager.elapsedTime < c.at) {
      p.harness.frames(1);
      // A finished game adds no more play time, so without this check a lost game would keep the
      // loop running forever.
      ASSERT_TRUE(manager.isPlaying);
      if (manager.stage != stagesSeen.back()) stagesSeen.push_back(manager.stage);
    }
    SCOPED_TRACE(c.at);
    EXPECT_EQ(manager.stage, c.stage);
    EXPECT_NEAR(spawner.delay, c.delay, 1e-3);
    EXPECT_NEAR(spawner.speed, c.speed, 1e-3);
    // At 215 s the variation is no longer one fixed value, so only its range can be checked.
    if (c.variation >= 0) {
      EXPECT_EQ(spawner.variation, c.variation);
    } else {
      EXPECT_GE(spawner.variation, 0);
      EXPECT_LE(spawner.variation, 2);
    }
  }
  // One frame holds at most one fixed step here, so a skipped stage would show.
  EXPECT_EQ(stagesSeen, (std::vector<int>{1, 2, 3, 4, 5}));
  // The manager's own two values keep what stage 3 ended with, although the spawner by now runs
  // with the 0.5 and 6.0 of stage 5.
  EXPECT_NEAR(manager.spawnerDelay, 0.7f, 1e-3);
  EXPECT_NEAR(manager.obstacleSpeed, 5.1f, 1e-3);
}

// A play time far past every stage still enters them one per physics step, in order.
TEST(DifficultyLadderTest, OneStagePerPhysicsStepEvenWhenAllAreDue) {
  LanedashProcess p;
  GameManager_Lanedash& manager = p.startGame();
  withoutHits(manager);
  // 500 s is beyond the start of the last stage, so from here on the play time never holds a stage
  // back.
  manager.elapsedTime = 500;
  // With a shorter step one frame could hold two steps, and the sample taken after each frame
  // would miss a stage.
  p.runtime.setFixedDeltaTime(1.0 / 60.0);  // exactly one step a frame
  std::vector<int> stages;
  for (int i = 0; i < 5; ++i) {
    p.harness.frames(1);
    stages.push_back(manager.stage);
  }
  // The game is in stage 1 before the first sample. The fifth frame repeats 5 because no stage
  // follows the last one.
  EXPECT_EQ(stages, (std::vector<int>{2, 3, 4, 5, 5}));
  EXPECT_FLOAT_EQ(p.spawner().delay, 0.5f);
  EXPECT_FLOAT_EQ(p.spawner().speed, 6);
  EXPECT_EQ(p.spawner().variation, 0);
}

// One finished game: the best stored beforehand, the values written into the running manager, and
// what must be left after the game-over step.
struct GameOverCase {
  const char* name;
  int storedBest;
  int score;
  float playTime;
  int expectedScore;  // after the plausibility rule
  // Chooses between the two groups of checks at the end of the test: stored and sent, or nothing
  // written at all.
  bool newBest;
  const char* shownTime;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const GameOverCase& c, std::ostream* out) {
  *out << c.name;
}

class GameOverTest : public ::testing::TestWithParam<GameOverCase> {};

TEST_P(GameOverTest, StoresAndSendsOnlyABetterPlausibleBest) {
  const GameOverCase& c = GetParam();
  LanedashProcess p;
  // Signing in and adding the writer come before the game starts; the name used here is the id
  // under which the record must arrive.
  p.signIn("ayse");
  p.addCloudWriter();
  p.settings.setInt("Lanedash_Highscore", c.storedBest);
  GameManager_Lanedash& manager = p.startGame();
  withoutHits(manager);
  // Both counts are taken after the start, so ads and writes made while opening the scene do not
  // enter the comparison.
  const int bestWrites = p.settings.writesOf("Lanedash_Highscore");
  const int interstitials = p.ads.interstitialsShown();

  // All three values are set before the next frame, so the step that finds no life left already
  // sees the score and time of this case.
  manager.score = c.score;
  manager.elapsedTime = c.playTime;
  manager.life = 0;
  p.harness.frames(3);

  EXPECT_FALSE(manager.isPlaying);
  EXPECT_EQ(manager.score, c.expectedScore);
  EXPECT_EQ(manager.gameoverScoreText->text, std::to_string(c.expectedScore));
  EXPECT_EQ(manager.elapsedTimeText->text, c.shownTime);
  EXPECT_TRUE(p.runtime.find("GameOverPanel"));
  EXPECT_FALSE(p.runtime.find("PauseButton"));
  EXPECT_EQ(p.runtime.timeScale(), 0);
  EXPECT_EQ(p.ads.interstitialsShown(), interstitials + 1);
  EXPECT_FLOAT_EQ(manager.elapsedTime, c.playTime);  // the game-over step adds no play time

  if (c.newBest) {
    EXPECT_EQ(p.settings.getInt("Lanedash_Highscore"), c.expectedScore);
    EXPECT_EQ(p.settings.writesOf("Lanedash_Highscore"), bestWrites + 1);
    // A hard check, because the next line reads the first element.
    ASSERT_EQ(p.documents.writes().size(), 1u);
    const auto& write = p.documents.writes()[0];
    EXPECT_EQ(write.collection, "lanedash");
    EXPECT_EQ(write.id, "ayse");
    platform::Document sent{write.id, write.fields};
    EXPECT_EQ(platform::toText(*sent.find("score")), std::to_string(c.expectedScore));
    // The sent time is rounded to the nearest second while the label rounds down: 99.9 s is sent
    // as 100 but shown as 1:39.
    EXPECT_EQ(platform::toText(*sent.find("gametime")), std::to_string(static_cast<int>(c.playTime + 0.5f)));
  } else {
    EXPECT_EQ(p.settings.getInt("Lanedash_Highscore"), c.storedBest);
    // The value alone could not reveal a needless write: in the case with an equal best, storing
    // 50 over 50 would look the same.
    EXPECT_EQ(p.settings.writesOf("Lanedash_Highscore"), bestWrites);
    EXPECT_TRUE(p.documents.writes().empty());
  }
  // The sequence runs once: more frames change nothing.
  p.runtime.setTimeScale(1);
  // Game over had set the time scale to 0. With it back at 1 the physics steps run again and still
  // find life at 0, so a sequence that could repeat would do so here.
  p.harness.frames(10);
  EXPECT_EQ(p.ads.interstitialsShown(), interstitials + 1);
}

// The plausibility rule is probed on both of its edges. 301 points at 99.9 s become 0, while 301
// points at 100 s and 300 points at 99.9 s both count. An equal best is not a new one, so 50
// against 50 stores nothing and 51 does.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameOverTest,
    ::testing::Values(GameOverCase{"EqualBest", 50, 50, 120, 50, false, "2:00"},
                      GameOverCase{"OneMoreThanBest", 50, 51, 120, 51, true, "2:00"},
                      GameOverCase{"TooManyPointsTooSoon", 0, 301, 99.9f, 0, false, "1:39"},
                      GameOverCase{"ManyPointsAtHundredSeconds", 0, 301, 100, 301, true, "1:40"},
                      GameOverCase{"LimitScoreBeforeHundred", 0, 300, 99.9f, 300, true, "1:39"},
                      GameOverCase{"LowerThanBest", 80, 12, 30, 12, false, "0:30"}),
    [](const ::testing::TestParamInfo<GameOverCase>& info) { return std::string(info.param.name); });

// Nobody is signed in and no writer exists here, so the local store is the only place the result
// can go. No best is stored yet, so 7 points are enough.
TEST(GameOverTest, NewBestWithoutCloudWriterIsStillStored) {
  LanedashProcess p;
  GameManager_Lanedash& manager = p.startGame();
  manager.score = 7;
  manager.life = 0;
  p.harness.frames(3);
  EXPECT_EQ(p.settings.getInt("Lanedash_Highscore"), 7);
  EXPECT_TRUE(p.runtime.find("GameOverPanel"));
}

// Opens "Main" without pressing the start control, because the stored extra life is taken while
// the scene loads. The counter shows the lives beyond the first, so two lives read as "1".
TEST(ExtraLifeTest, StoredExtraLifeGivesTwoLivesAtStartAndIsUsedUp) {
  LanedashProcess p;
  p.settings.setInt("PlayerExtraLife", 1);
  p.open("Main");
  GameManager_Lanedash& manager = *p.manager();
  EXPECT_EQ(manager.life, 2);
  EXPECT_TRUE(manager.heart[1]->activeSelf());
  EXPECT_EQ(manager.lifeText->text, "1");
  EXPECT_EQ(p.settings.getInt("PlayerExtraLife"), 0);

  // The next game has the single life again.
  p.open("Main");
  // The second load replaces the manager, so it is asked for again and the reference from the
  // first game is no longer used.
  EXPECT_EQ(p.manager()->life, 1);
  EXPECT_FALSE(p.manager()->heart[1]->activeSelf());
}

TEST(ExtraLifeTest, WatchedVideoAddsOneLifeAndClosedOneNothing) {
  LanedashProcess p;
  p.open("Main");
  GameManager_Lanedash& manager = *p.manager();

  ASSERT_TRUE(p.harness.press("ExtraLifeButton"));
  ASSERT_TRUE(p.ads.endRewarded(platform::AdOutcome::ClosedEarly));
  p.harness.frames(2);
  EXPECT_EQ(manager.life, 1);
  EXPECT_FALSE(manager.heart[1]->activeSelf());
  // Counts writes, since reading the key would give 0 whether it was never touched or set and used
  // up again.
  EXPECT_EQ(p.settings.writesOf("PlayerExtraLife"), 0);

  ASSERT_TRUE(p.harness.press("ExtraLifeButton"));
  ASSERT_TRUE(p.ads.endRewarded(platform::AdOutcome::Finished));
  p.harness.frames(2);
  EXPECT_EQ(manager.life, 2);
  EXPECT_TRUE(manager.heart[1]->activeSelf());
  EXPECT_EQ(manager.lifeText->text, "1");
  // The life has gone to the game on screen; a value left in the store would give it a second time
  // at the next load.
  EXPECT_EQ(p.settings.getInt("PlayerExtraLife"), 0);

  ASSERT_TRUE(p.harness.press("ExtraLifeButton"));
  ASSERT_TRUE(p.ads.endRewarded(platform::AdOutcome::Finished));
  p.harness.frames(2);
  EXPECT_EQ(manager.life, 3);
  EXPECT_EQ(manager.lifeText->text, "2") << "the counter shows every extra life the game will use";
}

// Declared ahead of its definition because the next test already needs it.
engine::Object& blockOnPiece(LanedashProcess& p);

// The counter follows the lives through the hits: two extra lives, then one, then none.
TEST(ExtraLifeTest, CounterShowsTheExtraLivesLeftAfterEachHit) {
  LanedashProcess p;
  p.open("Main");
  GameManager_Lanedash& manager = *p.manager();
  for (int video = 0; video < 2; ++video) {
    ASSERT_TRUE(p.harness.press("ExtraLifeButton"));
    ASSERT_TRUE(p.ads.endRewarded(platform::AdOutcome::Finished));
  }
  ASSERT_TRUE(p.harness.press("StartButton"));
  p.harness.frames(2);
  // The state before each hit. The block placed at the end of a round leads to the next row, from
  // 3 lives to 2 and then 1; the block of the last round takes the final life, and nothing is
  // checked after it.
  struct Step {
    int life;
    const char* counter;
    bool secondHeart;
  };
  for (Step step : {Step{3, "2", true}, Step{2, "1", true}, Step{1, "0", false}}) {
    SCOPED_TRACE(step.life);
    EXPECT_EQ(manager.life, step.life);
    EXPECT_EQ(manager.lifeText->text, step.counter);
    EXPECT_EQ(manager.heart[1]->activeSelf(), step.secondHeart);
    // The game may destroy the block during these frames. The Ref then reads as empty, where a
    // plain reference would dangle. A block that is still there is removed, or it could hit again
    // before the next row is checked.
    engine::Ref<engine::Object> block(blockOnPiece(p));
    p.harness.frames(3);
    if (block) p.runtime.destroy(*block);  // a hit that leaves lives keeps the block falling
    p.harness.frames(1);
  }
}

// Puts a still block of the scene's own shapes over the first piece of the character.
engine::Object& blockOnPiece(LanedashProcess& p) {
  engine::Object& piece = *p.manager()->character->child(0);
  engine::Object& block = p.runtime.instantiate(p.spawner().bigBlockPrefabs[1], piece.transform().position());
  // Without speed of its own the block stays over the piece until a step notices the overlap.
  block.get<Obstacle>()->speed = 0;
  return block;
}

int liveBlocks(LanedashProcess& p) {
  return static_cast<int>(p.runtime.findObjectsOfType<Obstacle>().size());
}

TEST(ExtraLifeTest, HitWithTheExtraLifeClearsTheFieldAndPausesSpawningForThreeSeconds) {
  LanedashProcess p;
  p.settings.setInt("PlayerExtraLife", 1);
  GameManager_Lanedash& manager = p.startGame();
  // The character takes no hits while the field fills up for 6.5 s, so both lives are still there
  // when the test places its own block.
  manager.character->get<Character>()->setEnabled(false);
  p.harness.seconds(6.5);
  // Blocks and bonuses must be present now, or the later checks for an empty field would prove
  // nothing.
  ASSERT_GT(liveBlocks(p), 0);
  ASSERT_FALSE(p.runtime.findAllWithTag("Bonus1").empty());
  manager.character->get<Character>()->setEnabled(true);
  // Turned away from 90 degrees on purpose, so that the return to the starting angle can be seen.
  manager.character->transform().setAngleZ(30);
  const int score = manager.score;

  blockOnPiece(p);
  // Goes frame by frame and stops at the hit, because the last-life text is checked while it is
  // still almost opaque; it has faded to 0 when the pause is over.
  for (int i = 0; i < 5 && manager.life == 2; ++i) p.harness.frames(1);
  ASSERT_EQ(manager.life, 1);
  EXPECT_TRUE(manager.isPlaying);
  EXPECT_TRUE(p.runtime.findAllWithTag("Obstacle").empty());
  EXPECT_TRUE(p.runtime.findAllWithTag("Bonus1").empty());
  EXPECT_EQ(manager.lifeText->text, "0");
  EXPECT_FALSE(manager.heart[1]->activeSelf());
  EXPECT_NEAR(manager.character->transform().angleZ(), 90, 1e-3);
  EXPECT_GT(manager.lastLifeText->color.a, 0.95f);
  EXPECT_EQ(manager.score, score);

  // Nothing new for 3 s plus one block interval; then blocks come again.
  const double respawnedAt = p.runtime.time();
  p.harness.seconds(3);
  // Read after the pause, because the difficulty changes the delay as play time passes. With the
  // hit at about 6.5 s the delay is 1.8, so the next block is due about 4.8 s after the hit.
  const double interval = p.spawner().delay;
  // Stops 0.05 s before the block is due; the 0.1 s run after the loop then carries the game just
  // past that moment.
  while (p.runtime.time() < respawnedAt + 3 + interval - 0.05) {
    p.harness.frames(1);
    ASSERT_EQ(liveBlocks(p), 0) << "at " << p.runtime.time() - respawnedAt;
    ASSERT_TRUE(p.runtime.findAllWithTag("Bonus1").empty());
  }
  EXPECT_EQ(manager.lastLifeText->color.a, 0);
  p.harness.seconds(0.1);
  EXPECT_EQ(liveBlocks(p), 1);
  EXPECT_EQ(manager.stage, 1);
  EXPECT_GT(manager.elapsedTime, 10);  // play time runs on
}

// The second call comes while the first is still at work, and neither cancels the other: 2 times
// 14 gives 28 once both have had 2 s to finish.
TEST(VibrationTest, EveryHitAsksForFourteenVibrations) {
  LanedashProcess p;
  GameManager_Lanedash& manager = p.startGame();
  manager.doVibration();
  manager.doVibration();
  p.harness.seconds(2);
  EXPECT_EQ(p.device.feedback().size(), 28u);
}

TEST(PanelsTest, StartScreenFreezesTheGameUntilTheStartControl) {
  LanedashProcess p;
  p.open("Main");
  GameManager_Lanedash& manager = *p.manager();
  p.harness.seconds(10);
  EXPECT_EQ(p.runtime.timeScale(), 0);
  EXPECT_EQ(manager.stage, 1);  // the first step already counted
  EXPECT_FLOAT_EQ(manager.elapsedTime, static_cast<float>(p.runtime.fixedDeltaTime()));
  EXPECT_TRUE(p.runtime.findAllWithTag("Obstacle").empty());
  EXPECT_FLOAT_EQ(p.spawner().delay, 2);

  ASSERT_TRUE(p.harness.press("StartButton"));
  EXPECT_FALSE(p.runtime.find("StartScreen"));
  // The limit of 5 s in the loop lets a block that never comes fail the next check instead of
  // hanging the test.
  const double started = p.runtime.time();
  while (p.runtime.findAllWithTag("Obstacle").empty() && p.runtime.time() - started < 5) p.harness.frames(1);
  EXPECT_NEAR(p.runtime.time() - started, 2, 0.05);  // the first wait of the block routine
  p.harness.seconds(3.2);                            // the first difficulty change, 5 s after the start
  EXPECT_NEAR(p.spawner().delay, 1.8f, 1e-4);
}

TEST(PanelsTest, PauseFreezesTheGameAndResumeGoesOn) {
  LanedashProcess p;
  GameManager_Lanedash& manager = p.startGame();
  withoutHits(manager);
  p.harness.seconds(1);
  ASSERT_TRUE(p.harness.press("PauseButton"));
  p.harness.frames(1);
  const float played = manager.elapsedTime;
  const float delay = p.spawner().delay;
  EXPECT_EQ(p.runtime.timeScale(), 0);
  EXPECT_TRUE(p.runtime.find("PausePanel"));
  EXPECT_FALSE(p.runtime.find("PauseButton"));
  p.harness.seconds(10);  // the first difficulty change would have come by now
  // Compared exactly, since not even one physics step may run during the pause.
  EXPECT_EQ(manager.elapsedTime, played);
  EXPECT_EQ(p.spawner().delay, delay);

  ASSERT_TRUE(p.harness.press("ResumeButton"));
  EXPECT_EQ(p.runtime.timeScale(), 1);
  EXPECT_TRUE(p.runtime.find("PauseButton"));
  EXPECT_FALSE(p.runtime.find("PausePanel"));
  p.harness.seconds(1);
  // The tolerance leaves room for a step more or less at either end of the second.
  EXPECT_NEAR(manager.elapsedTime, played + 1, 0.03);
}

TEST(PanelsTest, RestartAfterGameOverStartsAFreshGameBehindTheStartScreen) {
  LanedashProcess p;
  p.settings.setInt("PlayerExtraLife", 1);
  GameManager_Lanedash& first = p.startGame();
  // Turns empty when the restart destroys the first manager. From then on the plain reference must
  // not be used.
  engine::Ref<GameManager_Lanedash> firstRef(first);
  first.score = 12;
  first.life = 0;
  p.harness.frames(3);
  ASSERT_TRUE(p.harness.press("RestartButton"));
  p.harness.frames(3);
  EXPECT_FALSE(firstRef);
  GameManager_Lanedash* next = p.manager();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->life, 1);  // the stored extra life was used by the first game
  EXPECT_EQ(next->score, 0);
  EXPECT_EQ(next->stage, 1);
  EXPECT_TRUE(next->isPlaying);
  // The 12 points beat an empty store, were saved at game over and are read back by the new scene.
  EXPECT_EQ(next->highscoreText->text, "12");
  EXPECT_TRUE(p.runtime.find("StartScreen"));
  EXPECT_EQ(p.runtime.timeScale(), 0);
  EXPECT_FALSE(p.runtime.find("GameOverPanel"));
}

}  // namespace
}  // namespace lanedash
