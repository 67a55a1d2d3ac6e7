/*
 * Drives one run of the scene from repeat timers that start() sets going at load. The spawners and
 * the score tick return at once until Is_Start and Is_Passed_Tutorial both hold, so the timers can
 * run behind the menu. Copies placed in the world go through Object_Spawner, which enters them in
 * placed_ and, for cars, in cars_; Tidy_Behind and Car_Move then work from those lists instead of
 * searching the scene. The stored best is read in awake(), compared on the game-over panel and
 * written back by Restart() before the scene reloads.
 */
#include "splashrun/level_manager_script.h"

#include <algorithm>
#include <limits>
#include <string>

#include "account/fire_store_manager.h"
#include "account/time_manager.h"
#include "engine/render/curved_world.h"
#include "engine/run_report.h"
#include "engine/runtime.h"
#include "hub/settings_keys.h"
#include "splashrun/audio_manager.h"
#include "splashrun/keys.h"
#include "splashrun/latest_instance.h"
#include "splashrun/player_script.h"
#include "splashrun/services.h"
#include "splashrun/tags.h"
#include "splashrun/timing.h"

namespace splashrun {

namespace {
// How far ahead of the runner things are placed.
constexpr float kAhead = 750;
constexpr float kWallAhead = 1500;
constexpr float kPowerUpAhead = 2500;
// The delay before a placed copy is destroyed. Tidy_Behind only switches copies off, so this is
// what finally removes them.
constexpr double kPlacedLifetime = 60;
// Serves as the timer interval of Car_Move and as the divisor of its elapsed time, so a larger
// value also makes the cars slower.
constexpr double kCarStep = 0.03;
// Placed copies this far behind the runner are out of play (and out of the camera's view).
constexpr float kLeftBehind = 60;
// Duels aim at enemies at most some 150 ahead: a thrown balloon this far ahead hits nothing more.
constexpr float kThrownOutOfPlay = 300;

// Does nothing for an empty holder or for an object without a Label, so callers need not check
// whether the interface field was filled.
void setLabel(const engine::Ref<engine::Object>& holder, const std::string& text) {
  if (!holder) return;
  if (auto* label = holder->get<engine::Label>()) label->text = text;
}
void setLabel(const engine::Ref<engine::Label>& label, const std::string& text) {
  // The countdown is set every frame and changes once a minute: no copy while it stays.
  if (label && label->text != text) label->text = text;
}
}  // namespace

Level_Manager_Script* Level_Manager_Script::instance(engine::Runtime& runtime) {
  return latestInstance<Level_Manager_Script>(runtime);
}

void Level_Manager_Script::awake() {
  becomeLatestInstance(*this);
  engine::Runtime& rt = runtime();
  Player = rt.find(tags::kMainPlayer);
  Tutorial_Index = rt.settings().getInt(keys::kTutorialIndex, 0);
  High_Score_Index = rt.settings().getInt(hub::keys::kSplashrunHighscore, 0);
  audio_man = rt.findObjectOfType<AudioManager>();
  // The key's presence is what counts, not its value. It is written even when popUpMenu is empty,
  // so that field must be set before awake() runs or the welcome is lost for good.
  if (!rt.settings().hasKey(keys::kPopup)) {
    if (popUpMenu) popUpMenu->setActive(true);
    rt.settings().setInt(keys::kPopup, 1);
  }
}

void Level_Manager_Script::start() {
  engine::Runtime& rt = runtime();
  showInterstitial();
  showBanner();
  invokeRepeating(
      "Random_Spawner", [this] { Random_Spawner(); }, 0, Spawn_Time);
  invokeRepeating(
      "Car_Move", [this] { Car_Move(); }, 0, kCarStep);
  invokeRepeating(
      "HighScore_Counter", [this] { HighScore_Counter(); }, 0, 0.1);
  invokeRepeating(
      "Create_Walls", [this] { Create_Walls(); }, 0, 10);
  invokeRepeating(
      "Creat_Power_Ups", [this] { Creat_Power_Ups(); }, 0, 20);
  invokeRepeating(
      "Tidy_Behind", [this] { Tidy_Behind(); }, 0.25, 0.25);
  setLabel(High_Score_Index_Text, std::to_string(High_Score_Index));
  Bonus_Timer_Left = Bonus_Timer;
  // A stored index of 0, also the default for a new player, leaves the flag as it was, and the
  // spawners stay idle.
  if (Tutorial_Index >= 1) Is_Passed_Tutorial = true;
  Is_CliCK_Bonus_Button = false;
  Is_Wall_Can_Spawn = true;
  if (auto* runner = Player_Script::instance(rt)) Player_Jump = runner->Jump_force;
  rt.setTimeScale(1);
  setLabel(nicknameText, rt.settings().getString(hub::keys::kUsername, hub::keys::kDefaultNickname));
  Water_Baloons_Int = 15;
  showBalloonCount();
  // This first balloon is placed directly, without the run checks of Random_Spawner, so one lies
  // on the middle lane even before the tutorial is passed.
  if (!Water_Baloons.empty() && Player) {
    Object_Spawner(Water_Baloons[rt.random().range(0, static_cast<int>(Water_Baloons.size()))], Middle,
                   Player->transform().position().z + kAhead);
  }
}

void Level_Manager_Script::update() {
  engine::Runtime& rt = runtime();
  // Only frames with Is_Start set are counted; playTimeSeconds() hands this sum out.
  if (Is_Start) runSeconds_ += rt.deltaTime();
  if (auto* clock = account::TimeManager::Instance(rt)) setLabel(newGameTimerText, clock->remainTimeText);
  if (curveDegıstır && bendController_) bendController_->bend = shadercurve;
}

void Level_Manager_Script::showNickname(const std::string& nickname) {
  setLabel(nicknameText, nickname);
}

void Level_Manager_Script::Object_Spawner(const engine::Template& Spawn_Object, float x_Axis, float z_Axis) {
  engine::Runtime& rt = runtime();
  engine::Object* made = nullptr;
  // The copy keeps the height and the rotation its template gives it.
  rt.build([&] {
    made = &rt.instantiate(Spawn_Object);
    const float y = made->transform().position().y;
    made->transform().setPosition({x_Axis, y, z_Axis});
  });
  // Once the delayed removal has happened, the Refs in placed_ and cars_ read as empty, and the
  // two list users drop them.
  rt.destroy(*made, kPlacedLifetime);
  placed_.emplace_back(*made);
  // A car is in both lists: placed_ gets it switched off behind the runner, cars_ gets it moved.
  if (made->compareTag(tags::kCars)) cars_.emplace_back(*made);
}

void Level_Manager_Script::trackThrown(engine::Object& balloon) {
  thrown_.emplace_back(balloon);
}

// With the runner at z = 1000, placed copies stay on from 940 onward and thrown balloons from 940
// to 1300.
void Level_Manager_Script::Tidy_Behind() {
  if (!Player) return;
  const float z = Player->transform().position().z;
  // Placed copies are out of play once behind the runner; thrown balloons also once far past
  // any enemy a duel aims at.
  const auto switchOff = [](std::vector<engine::Ref<engine::Object>>& list, float from, float to) {
    // The test also does the work: a copy out of range is switched off and leaves the list in the
    // same step, so it is not looked at again.
    std::erase_if(list, [from, to](const engine::Ref<engine::Object>& copy) {
      if (!copy) return true;
      const float at = copy->transform().position().z;
      if (at >= from && at <= to) return false;
      copy->setActive(false);
      return true;
    });
  };
  switchOff(placed_, z - kLeftBehind, std::numeric_limits<float>::max());
  switchOff(thrown_, z - kLeftBehind, z + kThrownOutOfPlay);
}

// Lane 0 is left, 2 is right, and 1 or any other number is the middle.
float Level_Manager_Script::laneX(int lane) const {
  return lane == 0 ? Left : (lane == 2 ? Right : Middle);
}

// Draws 0 to 24 and places at most one object a tick, since the cases do not overlap. Six draws
// give a balloon, two for each lane; thirteen give an enemy, five left, six right and two in the
// middle; the other six (0, 3, 6, 9, 15, 22) place nothing.
void Level_Manager_Script::Random_Spawner() {
  if (!Is_Start || !Is_Passed_Tutorial || !Player) return;
  engine::Runtime& rt = runtime();
  const int r = rt.random().range(0, 25);
  const float z = Player->transform().position().z + kAhead;
  const auto place = [&](const std::vector<engine::Template>& list, int lane) {
    if (list.empty()) return;
    Object_Spawner(list[rt.random().range(0, static_cast<int>(list.size()))], laneX(lane), z);
  };
  if (r == 1 || r == 2) place(Water_Baloons, 0);
  if (r == 4 || r == 5) place(Water_Baloons, 2);
  if (r == 7 || r == 8) place(Water_Baloons, 1);
  if (r >= 10 && r <= 14) place(Enemy_Objects, 0);
  if (r >= 16 && r <= 21) place(Enemy_Objects, 2);
  if (r == 23 || r == 24) place(Enemy_Objects, 1);
}

void Level_Manager_Script::Create_Walls() {
  if (!Is_Start || !Is_Passed_Tutorial || !Is_Wall_Can_Spawn || Is_Take_Bigger_Bonus || !Player) return;
  if (Walls.empty()) return;
  engine::Runtime& rt = runtime();
  Object_Spawner(Walls[rt.random().range(0, static_cast<int>(Walls.size()))], Middle,
                 Player->transform().position().z + kWallAhead);
  // Holds back further walls until the flag is set again, however often the timer fires.
  Is_Wall_Can_Spawn = false;
}

// Draws 0 to 8, two numbers for each lane; 0, 3 and 6 leave lane at -1, so a third of the ticks
// place nothing.
void Level_Manager_Script::Creat_Power_Ups() {
  if (!Is_Start || !Is_Passed_Tutorial || !Player) return;
  engine::Runtime& rt = runtime();
  const int r = rt.random().range(0, 9);
  int lane = -1;
  if (r == 1 || r == 2) lane = 0;
  if (r == 4 || r == 5) lane = 2;
  if (r == 7 || r == 8) lane = 1;
  if (lane < 0 || Is_Take_Bigger_Bonus || Power_Ups.empty()) return;
  Object_Spawner(Power_Ups[rt.random().range(0, static_cast<int>(Power_Ups.size()))], laneX(lane),
                 Player->transform().position().z + kPowerUpAhead);
}

void Level_Manager_Script::Car_Move() {
  engine::Runtime& rt = runtime();
  // One nominal frame's move per 0.03 s of game time, however often the frames come.
  const double now = rt.time();
  // A negative lastCarMove_ marks the first call, which counts as one full step. Later calls use
  // the real gap: 0.06 s gives twice the nominal move.
  const double elapsed = lastCarMove_ < 0 ? kCarStep : now - lastCarMove_;
  lastCarMove_ = now;
  const float step = car_Speed * kNominalFrame * static_cast<float>(elapsed / kCarStep);
  // Must come before the loop, which dereferences each Ref unchecked.
  std::erase_if(cars_, [](const engine::Ref<engine::Object>& car) { return !car; });
  for (const engine::Ref<engine::Object>& car : cars_) {
    // As a search by tag would: switched-off and removed cars stay where they are.
    if (!car->activeInHierarchy() || car->markedForDestruction()) continue;
    car->transform().translate(car->transform().forward() * step);
  }
}

void Level_Manager_Script::HighScore_Counter() {
  if (!Is_Start || !Is_Passed_Tutorial) return;
  High_Score_Count += 1;
  showScore();
  // At one point every 0.1 s, the road bend changes about every ten seconds.
  if (High_Score_Count % 100 == 0) CurvedWorld();
}

void Level_Manager_Script::showScore() {
  const std::string text = std::to_string(High_Score_Count);
  setLabel(HighScore_Text, text);
  setLabel(High_Score_Text, text);
}

void Level_Manager_Script::showBalloonCount() {
  setLabel(Water_Baloon_Count_Text, std::to_string(Water_Baloons_Int));
}

void Level_Manager_Script::showGameOverPanel() {
  // The best as it stands after this run: the run's score once it beats the stored one.
  setLabel(Continue_Best_Text, std::to_string(std::max(High_Score_Index, High_Score_Count)));
  if (Continue_Panel) Continue_Panel->setActive(true);
}

// The best score is committed before the reload, because the run's count lives in this component
// and goes with the scene.
void Level_Manager_Script::Restart() {
  showBanner();
  commitBestScore();
  runtime().reloadScene();
}

// Reports each finished run, but stores only a score strictly above the old best; equalling it
// writes nothing. High_Score_Index keeps the old value, so a second call with a better score would
// store it again.
void Level_Manager_Script::commitBestScore() {
  engine::reportGameOver(runtime(), High_Score_Count);
  if (High_Score_Count <= High_Score_Index) return;
  engine::Runtime& rt = runtime();
  rt.settings().setInt(hub::keys::kSplashrunHighscore, High_Score_Count);
  if (auto* store = account::FireStoreManager::Instance(rt)) store->CreateSplashrunScore();
}

void Level_Manager_Script::showInterstitial() {
  if (auto* ads = advertising(runtime())) ads->showInterstitial();
}

void Level_Manager_Script::showBanner() {
  if (auto* ads = advertising(runtime())) ads->showBanner();
}

}  // namespace splashrun
