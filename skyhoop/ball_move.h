#pragma once

#include <array>
#include <string>
#include <vector>

#include "account/play_time_source.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/render/audio_source.h"
#include "engine/render/sprite.h"
#include "engine/scene.h"

namespace skyhoop {

// The player's winged ball: it runs right on its own, falls under gravity and flaps up at a
// tap. It owns the round's score and play time, the shield and gem power-ups, what happens on
// every contact, the start of a round on the first tap, the end of a pause, and the crash that
// opens the game-over panel. It wears the skin, wings and accessory chosen in the shop.
class BallMove : public engine::Component, public account::PlayTimeSource {
 public:
  // How long a shield or a gem bonus lasts.
  static constexpr float kPowerUpSeconds = 5;
  // Forward speeds, units a second: the base run, and each active power-up's run.
  static constexpr float kBaseSpeed = 6;
  static constexpr float kPowerUpSpeed = 8;
  // The child of a timer bar (bonusTimerUI, gemBonusTimerUI) whose fill shows the time left.
  static constexpr const char* kTimerGauge = "Gauge";

  // The ball of the current round scene, empty once that scene is gone.
  static BallMove* Instance(engine::Runtime& runtime);

  float force = 300;
  int score = 0;
  bool bonus = false;
  bool dead = false;
  bool gemBonus = false;
  bool started = false;
  float bonusTimer = 0;
  float gemBonusTimer = 0;
  engine::Ref<engine::Object> adScreen;
  engine::Ref<engine::Object> prefabSpawner;
  engine::Ref<engine::Object> scoreText;
  engine::Ref<engine::Object> wing;
  engine::Ref<engine::Object> wing2;
  engine::Ref<engine::Object> bonusTimerUI;
  engine::Ref<engine::Object> gemBonusTimerUI;
  engine::Template effect;
  engine::Ref<engine::Object> shield;
  engine::Ref<engine::Object> startMenu;
  // 0 plays flaps, 1 pickups, 2 hits.
  std::array<engine::Ref<engine::AudioSource>, 3> sources;
  // Flap sounds by the number of active power-ups.
  std::array<std::string, 3> wingSounds;
  // 0 point, 1 shield, 2 gem.
  std::array<std::string, 3> powerupSounds;
  // 0 crash, 1 shielded smash.
  std::array<std::string, 2> hitSounds;
  std::vector<engine::Sprite> skins;
  std::vector<engine::Sprite> wings;
  // The colour of each skin and wing look (sprites are plain shapes); none keeps the scene's.
  std::vector<engine::Color> skinColors;
  std::vector<engine::Color> wingColors;
  // How much darker the second wing is drawn than its look, so it reads as the far one.
  float farWingShade = 1;
  // Accessory number k (from 1) is entry k - 1.
  std::vector<engine::Ref<engine::Object>> accesories;
  float gameTimer = 0;

  void awake() override;
  void update() override;
  // The physics step that follows takes in a flap's force.
  void fixedUpdate() override { flapPending_ = false; }
  void onCollisionEnter2D(const engine::Collision2D& collision) override;
  void onTriggerEnter2D(engine::Collider2D& other) override;

  account::TimedGame timedGame() const override { return account::TimedGame::Skyhoop; }
  double playTimeSeconds() const override { return gameTimer; }

 private:
  void dress();
  bool checkStart();
  void flap();
  // Takes back a flap's force that no physics step has taken in yet.
  void dropPendingFlap();
  // One power-up's frame: counts its timer down on its bar's gauge and runs the ball at its speed.
  // Returns whether it is still on.
  bool runPowerUp(float& timer, const engine::Ref<engine::Object>& bar, float dt);
  void runForward(float speed, float dt);
  void setSpawnInterval(float seconds);
  void play(int source, const std::string& clip);
  void crash();
  void show(const engine::Ref<engine::Object>& object, bool shown);

  // A flap's force waits on the body until the next physics step. At most one waits, and one
  // that the world stopped before (a pause, a panel) is dropped: taps while the world stands still
  // never add up to a stack of flaps when it runs again.
  bool flapPending_ = false;
};

}  // namespace skyhoop
