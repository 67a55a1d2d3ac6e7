// The Splashrun scene: the road, the cities, the runner with its characters, the camera, the
// run manager with its templates, and the interface.
#include "splashrun/scene.h"

#include <array>
#include <string>

#include "engine/physics3d/collider3d.h"
#include "engine/physics3d/physics3d.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/render/audio_source.h"
#include "engine/render/camera.h"
#include "engine/render/curved_world.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/trail.h"
#include "engine/runtime.h"
#include "splashrun/audio_manager.h"
#include "splashrun/camera_script.h"
#include "splashrun/city_follower.h"
#include "splashrun/cost_manager_script.h"
#include "splashrun/level_manager_script.h"
#include "splashrun/menu_build.h"
#include "splashrun/models.h"
#include "splashrun/pause_keys.h"
#include "splashrun/player_script.h"
#include "splashrun/sounds.h"
#include "splashrun/swipe_manager_script.h"
#include "splashrun/tags.h"
#include "splashrun/templates.h"

namespace splashrun {

namespace {
using engine::Color;
using engine::Object;
using engine::Vec3;

// Must stay equal to kRoadPieceLength in player_script.cpp, which places a leaping piece by that
// distance.
constexpr float kRoadLength = 591.1f;
constexpr float kRoadWidth = 16;
constexpr float kLane = 5;  // the side lanes' distance from the middle, as placed objects use
// The runner starts at z 0 and the pieces are shifted back by this much, so there is road behind
// it from the first frame.
constexpr float kRunnerStartInPiece = 40;
// How far into a piece the runner is when the piece behind leaps ahead: far enough that the
// camera behind the runner no longer sees the piece that leaps.
constexpr float kGateInPiece = 80;

// Lays one flat strip along the full length of a piece, centred on it. Strips that overlap need
// different heights, or they would flicker where they lie in the same plane; the lane lines are
// therefore raised by 0.03.
void surface(engine::Runtime& rt, Object& parent, std::string name, float x, float y, float width,
             Color color, int tilesX) {
  Object& part = rt.createObject(std::move(name), &parent);
  part.transform().localPosition = {x, y, 0};
  auto& renderer = part.add<engine::MeshRenderer>();
  // Tiles ten units long, so that the bend curves the road smoothly.
  renderer.mesh = engine::Mesh::plane({width, kRoadLength}, tilesX, 60);
  renderer.color = color;
}

void buildRoadPiece(engine::Runtime& rt, const char* name, float centreZ) {
  Object& piece = rt.createObject(name);
  piece.transform().localPosition = {0, 0, centreZ};
  auto& ground = piece.add<engine::BoxCollider>();
  // The box is 2 high with its centre at -1, so its top lies at y 0, level with the asphalt.
  ground.size = {60, 2, kRoadLength};
  ground.center = {0, -1, 0};
  // The runner passing the gate near the start of this piece sends the other piece ahead of it.
  // The gate is deep enough that a runner at top speed (over 4 units a physics step) cannot skip it.
  auto& gate = piece.add<engine::BoxCollider>();
  gate.isTrigger = true;
  gate.size = {60, 40, 20};
  // Measured from the near end of the piece: -295.55 + 80 = -215.55, and with a depth of 20 the
  // gate covers 70 to 90 units into the piece. It reaches from y 0 to 40, so a jumping runner
  // meets it too.
  gate.center = {0, 20, -kRoadLength / 2 + kGateInPiece};
  surface(rt, piece, "Asphalt", 0, 0, kRoadWidth, Color::rgb(70, 76, 88), 3);
  // At -2.5 and 2.5, halfway between the lane centres -5, 0 and 5.
  for (float x : {-kLane / 2, kLane / 2})
    surface(rt, piece, "LaneLine", x, 0.03f, 0.35f, Color::rgb(235, 235, 220), 1);
  // The curb is 1.6 wide with its centre 0.8 outside the road edge, so it covers 8 to 9.6. The
  // verge below starts there: its centre is at 8 + 21.6 = 29.6 and it is 40 wide, covering 9.6 to
  // 49.6. A change to one width means moving the other strips.
  for (float x : {-kRoadWidth / 2 - 0.8f, kRoadWidth / 2 + 0.8f}) {
    surface(rt, piece, "Curb", x, 0.25f, 1.6f, Color::rgb(235, 90, 80), 1);
  }
  for (float x : {-kRoadWidth / 2 - 21.6f, kRoadWidth / 2 + 21.6f}) {
    surface(rt, piece, "Verge", x, -0.1f, 40, Color::rgb(88, 170, 90), 2);
  }
}

// One city: a pattern of buildings on both sides of the road, repeated every period.
struct CityStyle {
  const char* name;
  std::array<Color, 3> walls;
  Color roof;
  // A base value: buildCity makes the buildings 0.5, 0.75, 1 or 1.25 times as high, so a height of
  // 60 gives 30 to 75.
  float height;
};

// Collects all boxes of a colour in a batch before making objects, so a whole city is three wall
// solids and one roof solid under a single parent that carries the follower.
Object& buildCity(engine::Runtime& rt, Object& runner, const CityStyle& style) {
  Object& city = rt.createObject(style.name);
  auto& follower = city.add<City_Follower>();
  follower.runner = runner;
  follower.period = 120;
  // The buildings of one colour make one solid, the roofs another.
  std::array<models::MeshBatch, 3> walls;
  models::MeshBatch roofs;
  // From a period behind the runner to past the far clip ahead.
  for (int period = -1; period < 7; ++period) {
    for (int side : {-1, 1}) {
      for (int i = 0; i < 3; ++i) {
        // The 20 keeps the left side of % positive, since in C++ a negative number leaves a
        // negative remainder. For i 0 and period -1 it is 17 % 9 = 8, a width of 22; without it,
        // -3 would give 11. Widths run from 14 to 22. The 9 in the height formula does the same.
        const float width = 14 + static_cast<float>((i * 7 + period * 3 + 20) % 9);
        const float height =
            style.height * (0.5f + 0.25f * static_cast<float>((i + 2 * side + period + 9) % 4));
        const float z = static_cast<float>(period) * follower.period + static_cast<float>(i) * 40;
        // Half the width is added, so the wall facing the road stands at a fixed distance however
        // wide the building is: 8 + 10 = 18 from the middle, or 24 for the middle building of each
        // three.
        const float x =
            static_cast<float>(side) * (kRoadWidth / 2 + 10 + width / 2 + static_cast<float>(i % 2) * 6);
        // The right side is shifted by one colour, so two buildings facing each other across the
        // road differ.
        walls[static_cast<std::size_t>((i + (side > 0 ? 1 : 0)) % 3)].box({x, height / 2, z},
                                                                          {width, height, 26});
        // The slab is 1.2 thick with its centre 0.6 above the walls, so it rests on them, and it
        // overhangs by half a unit on each side.
        roofs.box({x, height + 0.6f, z}, {width + 1, 1.2f, 27});
      }
    }
  }
  for (std::size_t i = 0; i < walls.size(); ++i)
    models::solid(rt, city, walls[i], style.walls[i], "Buildings");
  models::solid(rt, city, roofs, style.roof, "Roofs");
  return city;
}

std::vector<engine::Ref<Object>> buildCities(engine::Runtime& rt, Object& runner) {
  // The order gives the index in CityList and must match CityNames in buildSplashrunScene.
  const CityStyle styles[] = {
      {"City_Sahil",
       {Color::rgb(250, 228, 180), Color::rgb(120, 200, 220), Color::rgb(250, 250, 245)},
       Color::rgb(230, 110, 80),
       14},
      {"City_Metropol",
       {Color::rgb(120, 140, 170), Color::rgb(90, 105, 130), Color::rgb(170, 190, 210)},
       Color::rgb(60, 70, 90),
       60},
      {"City_Kasaba",
       {Color::rgb(240, 160, 90), Color::rgb(130, 200, 120), Color::rgb(240, 220, 110)},
       Color::rgb(160, 60, 50),
       20},
  };
  std::vector<engine::Ref<Object>> cities;
  for (const CityStyle& style : styles) cities.emplace_back(buildCity(rt, runner, style));
  return cities;
}

// The order is the character index: it must match CharacterNames, and buildRunner creates the
// runner's children in the same order for Player_Script::selectedCharacter.
const models::Look kRunners[] = {
    {"Runner_Deniz", Color::rgb(240, 200, 160), Color::rgb(40, 120, 230), Color::rgb(40, 50, 80),
     Color::rgb(250, 250, 250), models::Hat::Cap, 1},
    {"Runner_Ece", Color::rgb(250, 210, 180), Color::rgb(240, 90, 160), Color::rgb(80, 60, 120),
     Color::rgb(250, 220, 80), models::Hat::Band, 1},
    {"Runner_Kaan", Color::rgb(200, 150, 110), Color::rgb(60, 190, 100), Color::rgb(50, 60, 60),
     Color::rgb(240, 120, 40), models::Hat::Cap, 1},
    {"Runner_Mert", Color::rgb(230, 190, 150), Color::rgb(250, 150, 40), Color::rgb(30, 80, 140),
     Color::rgb(40, 40, 40), models::Hat::None, 1},
};

// The position here is the index that Level_Manager_Script::Bonus_Character receives. The last
// entry has index 5, for which the turn effect stays 4 seconds instead of 2, so reordering the
// list moves that exception to another character.
const models::Look kBonusRunners[] = {
    {"Bonus_Robot", Color::rgb(190, 200, 210), Color::rgb(120, 130, 150), Color::rgb(80, 90, 100),
     Color::rgb(250, 60, 60), models::Hat::Antenna, 1.15f},
    {"Bonus_Kral", Color::rgb(240, 200, 160), Color::rgb(160, 30, 50), Color::rgb(250, 200, 40),
     Color::rgb(255, 210, 40), models::Hat::Crown, 1.15f},
    {"Bonus_Ninja", Color::rgb(40, 40, 50), Color::rgb(25, 25, 30), Color::rgb(25, 25, 30),
     Color::rgb(220, 40, 40), models::Hat::Band, 1.15f},
    {"Bonus_Canavar", Color::rgb(120, 210, 90), Color::rgb(70, 150, 60), Color::rgb(60, 110, 50),
     Color::rgb(250, 250, 230), models::Hat::Horns, 1.2f},
    {"Bonus_Astronot", Color::rgb(250, 250, 250), Color::rgb(235, 235, 240), Color::rgb(200, 205, 215),
     Color::rgb(60, 140, 250), models::Hat::Antenna, 1.15f},
    {"Bonus_Dev", Color::rgb(250, 150, 90), Color::rgb(60, 80, 200), Color::rgb(250, 220, 60),
     Color::rgb(250, 80, 40), models::Hat::Crown, 1.4f},
};

// Carries what buildSplashrunScene passes on: the characters to the selector, the bonus characters
// to the run manager and the script to the interface.
struct Runner {
  Player_Script* script = nullptr;
  std::vector<engine::Ref<Object>> characters;
  std::vector<engine::Ref<Object>> bonusCharacters;
};

Runner buildRunner(engine::Runtime& rt) {
  Runner runner;
  Object& player = rt.createObject(tags::kMainPlayer);
  auto& body = player.add<engine::Rigidbody>();
  body.mass = 0.4f;
  // Player_Script::update builds its lane target from the runner's forward and up directions, so a
  // collision that turned the body would send it off its lane.
  body.freezeRotation = engine::AxisLock::all();
  auto& shape = player.add<engine::CapsuleCollider>();
  shape.radius = 1;
  shape.height = 6;
  // Same as kStandCentre in player_script.cpp. Together with the height 6 it puts the feet at the
  // runner's origin; if they differed, the capsule would stand differently after the first roll.
  shape.center = {0, 3, 0};
  shape.friction = 0;
  // The characters come first: the runner's child with the chosen index is the one shown.
  for (const models::Look& look : kRunners)
    runner.characters.emplace_back(models::character(rt, player, look));
  // Created after the ordinary characters, so their child indices lie beyond the range
  // selectedCharacter accepts. They stay hidden until Level_Manager_Script::Bonus shows the chosen
  // one.
  for (const models::Look& look : kBonusRunners) {
    Object& bonus = models::character(rt, player, look, "Sprint");
    bonus.setActive(false);
    runner.bonusCharacters.emplace_back(bonus);
  }
  Object& shooter = rt.createObject("Water_Shooter", &player);
  shooter.transform().localPosition = {0, 4, 2};
  Object& trailPoint = rt.createObject("Trail", &player);
  trailPoint.transform().localPosition = {0, 1, -0.5f};
  auto& trail = trailPoint.add<engine::Trail>();
  trail.lifetime = 0.4f;
  trail.width = 1.2f;
  trail.color = Color::rgb(90, 240, 140);
  // Off until the jumper power-up enables it; Stop_Power_Up_Timer_Jumper turns it off again.
  trail.setEnabled(false);

  auto& script = player.add<Player_Script>();
  script.Jump_force = 4;
  // Replaces the header's default of 2.2. It has to agree with the run manager's Left and Right,
  // which are set from the same constant.
  script.laneDistance = kLane;
  script.Water_Baloons = templates::thrownBalloon();
  script.Water_Shooter = shooter;
  script.trail = trail;
  runner.script = &script;
  return runner;
}

void buildCamera(engine::Runtime& rt) {
  Object& holder = rt.createObject("Main Camera");
  auto& camera = holder.add<engine::Camera>();
  camera.orthographic = false;
  camera.fieldOfView = 62;
  camera.nearClip = 0.5f;
  // Far enough to see where things are placed (750 ahead of the runner, the camera 24 behind
  // it): they appear in the haze and come out of it, instead of popping in at the far clip.
  camera.farClip = 800;
  camera.fogStart = 0.55f;
  camera.backgroundColor = Color::rgb(150, 205, 245);
  auto& follow = holder.add<Camera_Script>();
  follow.Camera_Position = {0, 10, -44};
  follow.Shop_Camera_Position = {0, 13, -24};
  follow.SmoothFactor = 0.5f;
  holder.transform().localPosition = follow.Camera_Position;
  holder.transform().setRotation(engine::Quat::euler(14, 0, 0));

  Object& sun = rt.createObject("Sun");
  sun.transform().setRotation(engine::Quat::euler(55, -35, 0));
  sun.add<engine::DirectionalLight>().intensity = 0.8f;
  // Level_Manager_Script::CurvedWorld finds this component by its type and does nothing if there
  // is none.
  rt.createObject("CurvedWorld").add<engine::CurvedWorld>();
}

AudioManager& buildMusic(engine::Runtime& rt) {
  Object& holder = rt.createObject("AudioManager");
  auto& music = holder.add<engine::AudioSource>();
  // The same name as old_Track in buildSplashrunScene, so the end of a bonus stage goes back to
  // the track the run began with.
  music.clip = "music";
  music.loop = true;
  music.playOnAwake = true;
  music.volume = 0.6f;
  auto& manager = holder.add<AudioManager>();
  manager.Background_Music = music;
  return manager;
}
}  // namespace

// The order follows what each part needs: the cities and the selector need the runner, the run
// manager needs the bonus characters and the music, and the interface comes last because it is
// handed the manager, the selector and the runner.
void buildSplashrunScene(engine::Runtime& rt) {
  engine::Physics3D::of(rt).setGravity({0, -50, 0});
  RunSounds& sounds = buildSounds(rt);
  buildCamera(rt);
  // The first centre is 295.55 - 40 = 255.55, so that piece covers -40 to 551.1. The second has
  // its centre at 846.65 and begins exactly at 551.1, without a gap.
  buildRoadPiece(rt, tags::kRoadFirst, kRoadLength / 2 - kRunnerStartInPiece);
  buildRoadPiece(rt, tags::kRoadSecond, kRoadLength * 1.5f - kRunnerStartInPiece);
  Runner runner = buildRunner(rt);
  AudioManager& music = buildMusic(rt);
  sounds.music = music;
  rt.createObject("SwipeManager").add<Swipe_Manager_Script>();

  auto& selector = rt.createObject("CostManager").add<Cost_Manager_Script>();
  // Its size limits the index in Player_Script::selectedCharacter, so it must hold only the
  // ordinary characters and not the bonus ones.
  selector.CharacterList = runner.characters;
  selector.CityList = buildCities(rt, runner.script->object());
  selector.CharacterNames = {"DENİZ", "ECE", "KAAN", "MERT"};
  selector.CityNames = {"SAHİL", "METROPOL", "KASABA"};

  Object& managerObject = rt.createObject("LevelManager");
  auto& manager = managerObject.add<Level_Manager_Script>();
  manager.Walls = {templates::wall()};
  manager.Enemy_Objects = {templates::enemy(), templates::enemy(), templates::bar(),
                           templates::car(),   templates::car(),   templates::boss()};
  manager.Power_Ups = {templates::jumper(), templates::magnet()};
  manager.Water_Baloons = {templates::waterBalloonPickUp()};
  manager.Boss_Turn_Effect = templates::turnEffect();
  manager.Wall_Breaking_Object = templates::breakEffect();
  manager.Bonus_Characters = runner.bonusCharacters;
  manager.Left = -kLane;
  manager.Right = kLane;
  manager.Middle = 0;
  manager.new_Track_Boss = "boss music";
  manager.old_Track = "music";
  manager.audio_man = music;
  managerObject.add<Pause_Keys>().manager = manager;
  buildInterface(rt, manager, selector, *runner.script);
}

}  // namespace splashrun
