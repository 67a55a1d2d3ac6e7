#pragma once

#include <string>
#include <vector>

#include "account/nickname_display.h"
#include "account/play_time_source.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"

namespace engine {
class Object;
class CurvedWorld;
}  // namespace engine

namespace splashrun {

class AudioManager;

// The run manager of the Splashrun scene: run state, lane positions for placed objects, the
// templates it places ahead of the runner on repeat timers, the balloon stock, the score and
// the best score; also the power-ups, the bonus stage, the road bend and the menu buttons.
// One load of the scene is one run; its play time (game-clock seconds since the play button,
// the tutorial included, pauses and the game-over panel not) goes with a submitted score.
class Level_Manager_Script : public engine::Component,
                             public account::NicknameDisplay,
                             public account::PlayTimeSource {
 public:
  // The manager of the loaded scene.
  static Level_Manager_Script* instance(engine::Runtime& runtime);

  // The magnet pulls balloon pick-ups this near to the runner.
  static constexpr float kMagnetReach = 55;

  engine::Ref<engine::Object> Player;
  std::vector<engine::Template> Walls;
  std::vector<engine::Template> Jump_Objects;
  std::vector<engine::Template> Enemy_Objects;
  std::vector<engine::Template> Power_Ups;
  std::vector<engine::Template> Water_Baloons;
  std::vector<engine::Template> Hard_Barrier_Objects;
  std::vector<engine::Ref<engine::Object>> Bonus_Character_Buttons;
  // The score, balloon counter and pause button, shown once a run starts.
  engine::Ref<engine::Object> Run_Hud;
  std::vector<engine::Ref<engine::Object>> Bonus_Characters;
  std::vector<engine::Ref<engine::Object>> Bonus_Preview_Characters;
  engine::Ref<engine::Object> Start_Panel;
  engine::Ref<engine::Object> Main_Character_Preview;
  engine::Ref<engine::Object> Bonus_HighScore_Texts;
  engine::Ref<engine::Object> Magnet;
  engine::Ref<engine::Object> Jump_Boots;
  engine::Ref<engine::Object> Play_Panel;
  engine::Ref<engine::Object> Shop_Panel;
  engine::Ref<engine::Object> HighScore_Text;
  engine::Ref<engine::Object> Water_Baloon_Count_Text;
  engine::Ref<engine::Object> Bonus_Timer_Object;
  // The image of the bonus countdown that is filled, on its dark track.
  engine::Ref<engine::Image> Bonus_Timer_Fill;
  engine::Ref<engine::Object> Tutorial_Image;
  engine::Ref<engine::Object> Watch_Adds_Button;
  engine::Ref<engine::Object> Adds_Panel;
  engine::Template Boss_Turn_Effect;
  // The effect left where a wall broke (walls have no enemy of their own to hold one).
  engine::Template Wall_Breaking_Object;
  engine::Ref<engine::Object> Continue_Panel;
  engine::Ref<engine::Object> Yarisma_Button;
  engine::Ref<engine::Object> Odul_Button;
  engine::Ref<engine::Object> Voice_Turn_On;
  engine::Ref<engine::Object> Voice_Turn_Off;
  engine::Ref<engine::Object> Pause_Panel;
  engine::Ref<engine::Object> Baloon_Error;
  engine::Ref<engine::Label> High_Score_Text;
  engine::Ref<engine::Label> High_Score_Index_Text;
  // The best score on the game-over panel.
  engine::Ref<engine::Label> Continue_Best_Text;
  engine::Ref<engine::Label> nicknameText;
  std::string new_Track_Boss;
  std::string old_Track;
  engine::Ref<AudioManager> audio_man;

  bool Is_Start = false;
  bool Is_Click_Shop_Button = false;
  bool Is_Take_Bigger_Bonus = false;
  bool Is_Passed_Tutorial = false;
  bool Is_Wall_Can_Spawn = false;
  float Power_Ups_Time_Jumper = 8;
  float Power_Ups_Time_Magnet = 8;
  float Power_Up_Jump_Force = 8;
  float Left = -5;
  float Right = 5;
  float Middle = 0;
  float Spawn_Time = 0.7f;
  float Bonus_Timer = 10;
  float car_Speed = 100;
  float Current_Run_Speed = 0;
  int High_Score_Count = 0;
  int Water_Baloons_Int = 0;
  int Needs_Water_Baloon_Count = 0;
  float Power_Up_Time_Jumper = 0;
  float Power_Up_Time_Magnet = 0;
  float Bonus_Timer_Left = 0;
  float Player_Jump = 0;
  int Tutorial_Index = 0;
  int Bonus_Character_Index = 0;
  int High_Score_Index = 0;
  bool Is_CliCK_Bonus_Button = false;
  engine::Ref<engine::Object> popUpMenu;
  engine::Ref<engine::Label> newGameTimerText;
  bool curveDegıstır = false;
  engine::Vec2 shadercurve;
  engine::Ref<engine::Object> ForceUpdatePanel;
  engine::Ref<engine::Object> oneToTenPrizesPanel;
  engine::Ref<engine::Object> prizesParent;
  engine::Ref<engine::Object> MenuPanel;
  engine::Ref<engine::Object> RankPanel;
  engine::Ref<engine::Object> rankForWatchAdPanel;
  engine::Ref<engine::Object> zatenGirisYaptinPanel;
  engine::Ref<engine::Object> continueButton;
  engine::Ref<engine::Object> multipleScoreButton;

  void awake() override;
  void start() override;
  void update() override;
  void showNickname(const std::string& nickname) override;
  account::TimedGame timedGame() const override { return account::TimedGame::Splashrun; }
  double playTimeSeconds() const override { return runSeconds_; }

  // Placement and the repeat timers.
  void Object_Spawner(const engine::Template& Spawn_Object, float x_Axis, float z_Axis);
  void Random_Spawner();
  void Create_Walls();
  void Creat_Power_Ups();
  void Car_Move();
  void HighScore_Counter();
  void Restart();
  // The game-over panel, with the best score as it stands after this run.
  void showGameOverPanel();

  // Power-ups, the bonus stage and the road bend.
  void Start_Power_Up_Jumper();
  void Power_Ups_Timer_Jumper();
  void Stop_Power_Up_Timer_Jumper();
  void Start_Power_Up_Magnet();
  void Power_Ups_Timer_Magnet();
  void Stop_Power_Up_Timer_Magnet();
  // The six menu buttons that choose a bonus character (index 0 to 5), and the video after it.
  void Bonus_Character_Button(int index);
  void Watch_Adds();
  // Back to the menu from the choice without the video: no bonus character.
  void Cancel_Bonus_Choice();
  // The six in-run buttons that start the bonus stage with that character.
  void Bonus_Character(int index);
  void Start_Bonus_Timer();
  void Bonus();
  void CurvedWorld();
  void Stopp();
  void Vibrations();

  // Menus, pause and rewards.
  void Start_Panels();
  void Guncelle();
  void OpenInstagram();
  void Click_Play_Button();
  void Click_Shop_Button();
  void Click_Yarisma_Button();
  void return_back();
  void OdullerButton();
  void PrizeButtons(int i);
  void RankButton();
  void yesWatchAdForRankButton();
  void RegisterButton();
  void OpenRegisterScene();
  void Close_Voice();
  void Open_Voice();
  void Pause();
  void Continue_Game_OnPause();
  void continue_game();
  void continue_game_reward();
  void Pause_Restart();
  void MultipleScoreButton();
  void MultipleScore_Reward();

  // Lets a thrown balloon be switched off, like the placed copies, once it is out of play.
  void trackThrown(engine::Object& balloon);

  // Shows the balloons carried, and the score, on their labels.
  void showBalloonCount();
  void showScore();

 private:
  float laneX(int lane) const;
  void commitBestScore();
  void showInterstitial();
  void showBanner();
  // The selected character of the runner, and the chosen bonus character, when they exist.
  engine::Object* selectedCharacter() const;
  engine::Object* chosenBonusCharacter() const;
  void spawnTurnEffect(double lifetime);
  void closeBonusChoice();

  engine::Ref<engine::CurvedWorld> bendController_;  // the one the last bend change drives
  // What was placed and is not yet left behind: copies far behind the runner are switched off
  // until their removal, so that physics and the frame only deal with the road ahead.
  void Tidy_Behind();
  std::vector<engine::Ref<engine::Object>> placed_;
  std::vector<engine::Ref<engine::Object>> thrown_;
  // The cars placed so far (only placement makes them): the car step moves them 60 times a
  // second, and a search of the whole scene for their tag each time cost more than the moves.
  std::vector<engine::Ref<engine::Object>> cars_;
  double lastCarMove_ = -1;
  double runSeconds_ = 0;
  double lastMagnetTick_ = -1;
};

}  // namespace splashrun
