#pragma once

#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/ui/label.h"
#include "splashrun/latest_instance.h"

namespace engine {
class Object;
class Rigidbody;
class CapsuleCollider;
class Trail;
}  // namespace engine

namespace splashrun {

class Level_Manager_Script;
class Cost_Manager_Script;

// The runner, the scene object "Main_Player": the forward run and its speed-up, the three
// lanes, jumping, the downward push and rolling, the tutorial, the leapfrogging road, and what
// its contacts do (walls, enemies, cars, pick-ups, enemy zones, balloon duels, the continue).
class Player_Script : public engine::Component {
 public:
  // Seconds the world stands still at a fatal hit before the game-over panel appears.
  static constexpr double kGameOverBeat = 0.7;

  static Player_Script* instance(engine::Runtime& runtime);

  engine::Ref<engine::Rigidbody> rb;
  // The enemy zone (of a wall or a boss) the runner throws at.
  engine::Ref<engine::Object> Enemy;
  engine::Template Water_Baloons;
  engine::Ref<engine::Object> Water_Shooter;
  bool Is_in_Wall = false;
  bool Is_in_Boss = false;
  float Jump_force = 4;
  float Run_Speed = 100;
  float laneDistance = 2.2f;
  engine::Ref<engine::Label> Need_Water_Text;
  bool Is_Rolling = false;
  bool Is_Swipe_Left = false;
  bool Is_Swipe_Right = false;
  bool Is_Swipe_Up = false;
  bool Is_Swipe_Down = false;
  int Level_Index = 0;
  int desiredLane = 1;
  float First_Transform_Y = 0;
  float First_Collieder_float = 0;
  float Timer = 0.4f;
  int videoAmount = 1;
  // The trail shown while the jumper power-up lasts.
  engine::Ref<engine::Trail> trail;

  void awake() override;
  void start() override;
  void fixedUpdate() override;
  void update() override;
  void onCollisionEnter(const engine::Collision3D& collision) override;
  void onCollisionStay(const engine::Collision3D& collision) override;
  void onCollisionExit(const engine::Collision3D& collision) override;
  void onTriggerEnter(engine::Collider3D& other) override;

  void Jump();
  void Down();
  void Turn_Collieder_Normal();
  void Run();
  void Shoot_Baloons();
  void Stop_Shoot();
  void Close();
  void Continue();
  void ContinueReward();

  // Plays a state on the selected character (the child whose index is the chosen character).
  void playAnimation(const std::string& state);
  // The child that shows the chosen character; null when the runner has none.
  engine::Object* selectedCharacter() const;

 private:
  // The run manager of the scene (its `instance`), asked for in every frame and physics step.
  Level_Manager_Script* runManager() const { return manager_.get(runtime()); }
  void tutorialCheck(bool a, bool b, bool c);
  void knockAway(engine::Object& hit);
  void gameOver();
  // Shows the game-over panel once the beat after a fatal hit is over (unscaled time).
  void showGameOverPanelWhenDue();
  void roadStep(const std::string& name);
  void startDuel(engine::Object& zone, bool boss);
  void throwBalloon();
  engine::CapsuleCollider* capsule() const;
  // How high the runner's feet (the capsule's lowest point) are above where they stood on the
  // first frame. The low capsule of a roll lifts the runner's origin, not its feet, so the
  // jump and push tests measure from the feet: a jump out of a roll works.
  float feetY() const;
  float heightAboveGround() const;

  InstanceSlot<Level_Manager_Script> manager_;
  InstanceSlot<Cost_Manager_Script> selector_;
  // A jump's force was added and no physics step has applied it yet.
  bool jumpPending_ = false;
  float firstFeetY_ = 0;
  // When the game-over panel is due on the unscaled clock; negative while none is.
  double gameOverPanelAt_ = -1;
};

// Needed balloons for an engagement: the `Level_Index` after its increment and the zone kind.
// `draw(lo, hi)` returns an integer from lo to hi, both ends included.
struct NeededBalloons {
  int low;
  int high;
};
NeededBalloons neededBalloons(int levelIndex, bool boss);

}  // namespace splashrun
