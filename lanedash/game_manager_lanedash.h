#pragma once

#include <string>
#include <vector>

#include "account/play_time_source.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/routine.h"
#include "engine/ui/label.h"

namespace platform {
struct Reward;
}

namespace lanedash {

class GameoverScreen;
class Spawner;

// Runs one game of the play scene: lives, score, play time, the five difficulty stages, the
// extra life, the chosen skin and background, and the game-over sequence with the best score.
class GameManager_Lanedash : public engine::Component, public account::PlayTimeSource {
 public:
  // The live manager of the play scene; empty once its scene is gone.
  static GameManager_Lanedash* Instance(engine::Runtime& runtime);

  int life = 1;
  bool isPlaying = true;
  int score = 0;
  float elapsedTime = 0;
  float spawnerDelay = 0;
  float obstacleSpeed = 0;
  int stage = 0;
  engine::Ref<GameoverScreen> gameOverScreen;
  engine::Ref<engine::Label> scoreText;
  engine::Ref<Spawner> spawner;
  engine::Ref<engine::Object> character;
  std::vector<engine::Ref<engine::Object>> heart;
  engine::Ref<engine::Label> elapsedTimeText;
  engine::Ref<engine::Label> gameoverScoreText;
  engine::Ref<engine::Label> highscoreText;
  engine::Ref<engine::Object> startScreen;
  engine::Ref<engine::Camera> mainCamera;
  std::vector<engine::Sprite> characterSkins;
  // The colour each skin's picture is drawn in, by skin index (pictures here are shapes).
  std::vector<engine::Color> characterSkinTints;
  engine::Ref<engine::Label> lifeText;
  engine::Ref<engine::Label> lastLifeText;
  engine::RoutineHandle currentCoroutine;
  engine::RoutineHandle currentCoroutine2;
  engine::Color changedColor{0, 0, 0, 0};

  void awake() override;
  void start() override;
  void fixedUpdate() override;
  // Keeps the extra-life counter on the lives the game will use, whatever changed them.
  void update() override;

  void startGame();
  void extraLife();
  void extraLifeReward(const platform::Reward& reward);
  void respawn();
  engine::Routine Vibrate();
  void doVibration();
  engine::Routine TextFade(engine::Ref<engine::Label> label, float endValue, float duration);
  engine::Routine lowerSpawnerDelay(float waitTimeInput, float speedInput);
  engine::Routine speedyBlocks(float waitTimeInput, float speedInput);
  engine::Routine changeVariation(float waitTimeInput);
  engine::Routine startSpawning();

  // The running game's play time goes with a submitted best score.
  account::TimedGame timedGame() const override { return account::TimedGame::Lanedash; }
  double playTimeSeconds() const override { return elapsedTime; }

 private:
  void gameOver();
  void runDifficultyLadder();
  // Adds the waiting extra lives to this game and takes one off the stored count.
  void takeStoredExtraLife();
  void showExtraLives();
  void applySkinAndBackground();

  bool gameOverDone_ = false;
  int shownLife_ = 1;  // the lives the counter and the second heart show
};

// The play time as the game-over panel shows it: minutes unpadded, seconds two digits.
std::string formatPlayTime(float elapsedTime);

// The trail colour of a character skin; transparent for an unknown index.
engine::Color skinTrailColor(int skinIndex, engine::Color fallback);

}  // namespace lanedash
