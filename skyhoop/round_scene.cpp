#include <string>

#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/animator.h"
#include "engine/render/audio_source.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime.h"
#include "engine/ui/image.h"
#include "skyhoop/ad_controller.h"
#include "skyhoop/background_loop.h"
#include "skyhoop/ball_move.h"
#include "skyhoop/course.h"
#include "skyhoop/course_companions.h"
#include "skyhoop/game_over_layout.h"
#include "skyhoop/looks.h"
#include "skyhoop/pause_keys.h"
#include "skyhoop/prefab_spawner.h"
#include "skyhoop/scenes.h"
#include "skyhoop/ui_build.h"
#include "skyhoop/wing_beat.h"

namespace skyhoop {

namespace {
using engine::Color;
using engine::Ref;
using engine::Sprite;
using engine::Vec2;
using ui::Place;
namespace colors = ui::colors;

constexpr float kBallStartX = -2;
constexpr float kWingLength = 0.72f;
constexpr float kChoke = 0.2f;
// Sorting orders: sky layers far behind, the course, then the ball and what it wears.
constexpr int kFarOrder = -9, kCloudOrder = -8, kHillOrder = -6, kGroundOrder = 3;
// What the ball wears is offset from this: far wing 9, eye 11, pupil and near wing 12, accessories
// 14 plus their own layer, shield 15.
constexpr int kBallOrder = 10;

engine::SpriteRenderer& paint(engine::Object& o, Sprite sprite, Color color, int order) {
  auto& renderer = o.add<engine::SpriteRenderer>();
  renderer.sprite = std::move(sprite);
  renderer.color = color;
  renderer.sortingOrder = order;
  return renderer;
}

engine::Object& part(engine::Runtime& rt, const char* name, engine::Object& parent, Vec2 at, Sprite sprite,
                     Color color, int order) {
  engine::Object& o = rt.createObject(name, &parent);
  o.transform().localPosition = {at.x, at.y, 0};
  paint(o, std::move(sprite), color, order);
  return o;
}

// One background layer: a single sprite the loop turns into a row of tiles.
engine::Object& layer(engine::Runtime& rt, const char* name, Vec2 at, Sprite sprite, Color color, int order,
                      Vec2 scale = {1, 1}) {
  engine::Object& o = rt.createObject(name);
  o.transform().localPosition = {at.x, at.y, 0};
  o.transform().localScale = {scale.x, scale.y, 1};
  paint(o, std::move(sprite), color, order);
  return o;
}

// Makes the scenery from clouds to grass. Only the far layer changes shape with the theme; the
// rest differ by colour alone. Sorting orders decide what covers what, not the order of creation:
// far layer (-9), then clouds (-8), then near hills (-6).
std::vector<Ref<engine::Object>> buildLayers(engine::Runtime& rt, const MapTheme& theme) {
  std::vector<Ref<engine::Object>> layers;
  layers.emplace_back(
      layer(rt, "Clouds", {0, 5.4f}, Sprite::circle(2.2f), theme.cloud, kCloudOrder, {1.6f, 0.6f}));
  if (theme.mountains) {
    layers.emplace_back(
        layer(rt, "FarMountains", {0, -2.6f}, Sprite::triangle({6.5f, 5.8f}), theme.farLayer, kFarOrder));
  } else {
    // Hills are ellipses standing half below the ground: plain convex shapes draw fastest.
    layers.emplace_back(
        layer(rt, "FarHills", {0, -5.5f}, Sprite::circle(9), theme.farLayer, kFarOrder, {1, 0.9f}));
  }
  layers.emplace_back(
      layer(rt, "NearHills", {0, -6.3f}, Sprite::circle(6.2f), theme.nearLayer, kHillOrder, {1, 0.75f}));
  layers.emplace_back(
      layer(rt, "Ground", {0, -5.95f}, Sprite::rect({4.5f, 1.3f}), theme.ground, kGroundOrder));
  // Grass is centred on y -5.32 and 0.36 high, so it spans -5.5 to -5.14 and overlaps the ground's
  // top edge at -5.95 + 0.65 = -5.3; the order one higher puts it in front.
  layers.emplace_back(layer(rt, "Grass", {0, -5.32f}, Sprite::rounded({4.5f, 0.36f}, 0.5f), theme.groundTop,
                            kGroundOrder + 1));
  return layers;
}

// Everything parented to holder moves with the camera, so one ground, one ceiling and one remover
// are enough for a course of any length.
engine::Camera& buildCamera(engine::Runtime& rt, const MapTheme& theme, int map) {
  engine::Object& holder = rt.createObject("Main Camera");
  holder.transform().localPosition = {0, 0, -10};
  auto& camera = holder.add<engine::Camera>();
  camera.orthographic = true;
  camera.orthographicSize = kRoundViewHalfHeight;
  camera.backgroundColor = theme.sky;
  // The sun (or the moon) keeps its place in the sky.
  const Color light = map == 3   ? Color::rgb(245, 240, 215)
                      : map == 2 ? Color::rgb(255, 110, 70)
                                 : colors::kSun;
  part(rt, "Sun", holder, {map == 2 ? -1.2f : 2.3f, map == 2 ? 0.8f : 2.9f},
       Sprite::circle(map == 2 ? 2.6f : 1.4f), light, kFarOrder - 1);

  // The ground crashes the ball; the ceiling only keeps it in view.
  engine::Object& ground = rt.createObject("Ground", &holder);
  // The tag belongs to the collider alone: the painted layer that is also called Ground has
  // neither tag nor collider.
  ground.setTag("Ground");
  // The box is 1.2 high, so centring it 0.6 below kGroundTop puts its upper face exactly there.
  ground.transform().localPosition = {0, course::kGroundTop - 0.6f, 0};
  ground.add<engine::BoxCollider2D>().size = {4 * kRoundViewHalfWidth, 1.2f};
  engine::Object& ceiling = rt.createObject("Ceiling", &holder);
  ceiling.transform().localPosition = {0, kRoundViewHalfHeight + 0.3f, 0};
  ceiling.add<engine::BoxCollider2D>().size = {4 * kRoundViewHalfWidth, 0.6f};

  // Behind the view, a remover takes every piece the ball has left behind.
  engine::Object& remover = rt.createObject("Remover", &holder);
  // The box covers 1 to 2 units beyond the left edge of the view, and y -5.2 to 6.4, so a piece
  // reaches it only after it has begun to leave the screen.
  remover.transform().localPosition = {-kRoundViewHalfWidth - 1.5f, 0.6f, 0};
  auto& body = remover.add<engine::Rigidbody2D>();
  // Gravity would pull the remover away from its place behind the view.
  body.gravityScale = 0;
  body.freezeRotation = true;
  auto& area = remover.add<engine::BoxCollider2D>();
  area.isTrigger = true;
  area.size = {1, 11.6f};
  remover.add<Delete>();
  return camera;
}

struct Ball {
  engine::Object* object;
  BallMove* move;
};

// Builds every accessory up front, each under its own switched-off holder, so wearing one is a
// matter of activating it. The index in accesories follows accessoryParts(); the names count from
// 1, so Accessory1 is entry 0.
void buildAccessories(engine::Runtime& rt, engine::Object& ball, BallMove& move) {
  const int order = kBallOrder + 4;
  int number = 0;
  for (const auto& pieces : accessoryParts()) {
    engine::Object& worn = rt.createObject("Accessory" + std::to_string(++number), &ball);
    worn.setActive(false);
    move.accesories.emplace_back(worn);
    for (const AccessoryPart& piece : pieces)
      part(rt, piece.name.c_str(), worn, piece.at, piece.sprite, piece.color, order + piece.layer);
  }
}

// Builds the ball with its body, sounds and looks, then its wings, eye, shield and accessories as
// children, filling BallMove's fields along the way. The first skin and first wing are drawn at
// once; the full lists go to BallMove.
Ball buildBall(engine::Runtime& rt) {
  engine::Object& ball = rt.createObject("Ball");
  ball.transform().localPosition = {kBallStartX, 0, 0};
  const auto skins = skinLooks(kBallDiameter);
  const auto wings = wingLooks(kWingLength);
  paint(ball, skins[0].sprite, skins[0].color, kBallOrder);
  auto& body = ball.add<engine::Rigidbody2D>();
  body.mass = 1;
  body.gravityScale = 1.6f;
  body.freezeRotation = true;
  ball.add<engine::CircleCollider2D>().radius = kBallDiameter / 2;
  auto& move = ball.add<BallMove>();
  move.force = 330;
  for (auto& source : move.sources) source = ball.add<engine::AudioSource>();
  move.sources[0]->volume = 0.6f;
  // The hub's shared clips: a flap that grows livelier with each power-up on.
  move.wingSounds = {"flap", "swipe", "jump"};
  move.powerupSounds = {"coin", "powerup", "pickup"};
  move.hitSounds = {"crash", "hit"};
  // Sprites and colours are taken from the same list, so index i in one matches index i in the
  // other; the wings work likewise.
  move.skins = spritesOf(skins);
  move.skinColors = colorsOf(skins);
  move.wings = spritesOf(wings);
  move.wingColors = colorsOf(wings);
  move.farWingShade = 0.8f;
  move.effect = smashEffect();

  // Two wings beat together about their shoulders: the near one in front of the ball (its
  // shoulder holds the flap state), the far one behind it, higher and further back, so that it
  // shows beside the ball rather than hiding behind it.
  engine::Object& nearWing = rt.createObject("Wing", &ball);
  nearWing.transform().localPosition = {-0.05f, 0.12f, 0};
  auto& animator = nearWing.add<engine::Animator>();
  animator.defaultState = "Glide";
  // The picture hangs 0.45 * 0.72 = 0.324 behind the shoulder, so turning the shoulder swings the
  // wing rather than spinning it in place.
  part(rt, "WingPicture", nearWing, {-kWingLength * 0.45f, 0.08f}, wings[0].sprite, wings[0].color,
       kBallOrder + 2);
  nearWing.add<WingBeat>().driver = animator;
  engine::Object& farShoulder = rt.createObject("FarShoulder", &ball);
  farShoulder.transform().localPosition = {-0.12f, 0.26f, 0};
  engine::Object& farWing = part(rt, "Wing2", farShoulder, {-kWingLength * 0.45f, 0.08f}, wings[0].sprite,
                                 wings[0].color, kBallOrder - 1);
  auto& farBeat = farShoulder.add<WingBeat>();
  // The near wing's animator drives this one too, which keeps the two beats in step; the rest
  // angle of -15 sets them apart.
  farBeat.driver = animator;
  farBeat.restAngle = -15;
  // The two handles differ in kind: wing is the near shoulder with the picture below it, wing2 is
  // the far picture itself, not its shoulder.
  move.wing = nearWing;
  move.wing2 = farWing;

  part(rt, "Eye", ball, {0.17f, 0.1f}, Sprite::circle(0.16f), Color::white(), kBallOrder + 1);
  part(rt, "Pupil", ball, {0.2f, 0.1f}, Sprite::circle(0.08f), Color::rgb(20, 20, 30), kBallOrder + 2);
  engine::Object& shield = part(rt, "Shield", ball, {0, 0}, Sprite::circle(kBallDiameter * 1.7f),
                                Color::rgb(110, 225, 255, 90), kBallOrder + 5);
  shield.setActive(false);
  move.shield = shield;
  buildAccessories(rt, ball, move);
  return {&ball, &move};
}

PrefabSpawner& buildSpawner(engine::Runtime& rt, const MapTheme& theme, engine::Object& ball) {
  auto& spawner = rt.createObject("PrefabSpawner").add<PrefabSpawner>();
  CourseTemplates pieces = courseTemplates(theme);
  spawner.upObstacles = std::move(pieces.upObstacles);
  spawner.downObstacles = std::move(pieces.downObstacles);
  spawner.upPoints = std::move(pieces.upPoints);
  spawner.downPoints = std::move(pieces.downPoints);
  spawner.midPoints = std::move(pieces.midPoints);
  spawner.bonusPoints = std::move(pieces.bonusPoints);
  spawner.obstacleToPointRatio = 0.55f;
  spawner.timer = 2;
  spawner.pace = ball;
  // The lead is 1.5 full widths, that is 3 half widths, measured from the ball and not from the
  // edge of the view.
  spawner.maxLead = PrefabSpawner::kLeadInScreenWidths * 2 * kRoundViewHalfWidth;
  return spawner;
}

// A power-up's timer: its name over a gauge that empties as the power-up runs out, on a dark plate
// that keeps both readable over whatever the sky or the course puts behind them.
engine::Object& timerBar(engine::Runtime& rt, engine::Object& canvas, const char* name, const char* caption,
                         float x, float y, Color color) {
  engine::Object& plate =
      ui::card(rt, name, canvas, {{0.5f, 0}, {x, y}, {360, 100}}, colors::kHudPlate, false);
  ui::label(rt, "Caption", plate, {{0.5f, 0}, {0, 32}, {330, 44}}, caption, 32, color, true);
  constexpr engine::Vec2 kGaugeSize{320, 18};
  // Plain bars draw fastest.
  ui::picture(rt, "GaugeTrack", plate, {{0.5f, 0}, {0, 74}, kGaugeSize}, Sprite::rect(kGaugeSize),
              colors::kGaugeTrack);
  engine::Image& gauge = ui::picture(rt, BallMove::kTimerGauge, plate, {{0.5f, 0}, {0, 74}, kGaugeSize},
                                     Sprite::rect(kGaugeSize), color);
  gauge.fillMethod = engine::FillMethod::Horizontal;
  plate.setActive(false);
  return plate;
}

// Fills the ad screen with the game-over card and hands the controller its texts and the
// multiplier button. The controller's own object is the parent, so the controller must already be
// attached to the ad screen.
void buildGameOver(engine::Runtime& rt, AdController& controller) {
  engine::Object& screen = controller.object();
  // Top to bottom: the title, this round's score and the best, then the buttons one under the
  // other; the multiplier's row is closed while it is hidden.
  constexpr float kCardHeight = 1240, kRow = 170;
  engine::Object& card =
      ui::card(rt, "GameOverCard", screen, {{0.5f, 0.5f}, {0, -60}, {880, kCardHeight}}, colors::kCard);
  ui::label(rt, "GameOverTitle", card, {{0.5f, 0}, {0, 100}, {820, 120}}, "OYUN BİTTİ", 92, colors::kHot,
            true);
  controller.roundScoreText =
      ui::label(rt, "RoundScoreText", card, {{0.5f, 0}, {0, 250}, {820, 140}}, "0", 130, colors::kText, true);
  controller.bestText =
      ui::label(rt, "BestText", card, {{0.5f, 0}, {0, 365}, {820, 60}}, "", 44, colors::kSun, true);
  // Each button keeps a copy of this handle and tests it at the time of the tap, so a tap after
  // the controller is gone does nothing. call takes a member function so that all four buttons
  // share the check.
  Ref<AdController> self(controller);
  auto call = [self](void (AdController::*operation)()) {
    return [self, operation] {
      if (self) (self.get()->*operation)();
    };
  };
  ui::label(rt, "ContinueCaption", card, {{0.5f, 0}, {0, 460}, {820, 56}},
            "REKLAM İZLE, KALDIĞIN YERDEN DEVAM ET", 34, colors::kSoft);
  engine::Object& resume = ui::button(rt, "ContinueButton", card, {{0.5f, 0}, {0, 565}, {560, 140}}, "3/3",
                                      colors::kGo, call(&AdController::PlayAd), 64)
                               .object();
  resume.findChild("Text")->setName("ContinueText");
  engine::Object& triple =
      ui::button(rt, "MultiplyButton", card, {{0.5f, 0}, {0, 735}, {720, 140}}, "REKLAM İZLE: SKOR x3",
                 colors::kSun, call(&AdController::Multiply), 48, colors::kOnSun)
          .object();
  triple.setActive(false);
  controller.threeTimesButton = triple;
  engine::Object& restart = ui::button(rt, "RestartButton", card, {{0.5f, 0}, {0, 905}, {560, 140}},
                                       "MENÜYE DÖN", colors::kPlain, call(&AdController::Restart), 50)
                                .object();
  engine::Object& social = ui::button(rt, "InstagramButton", card, {{0.5f, 0}, {0, 1075}, {460, 100}},
                                      "BİZİ TAKİP ET", colors::kPlain, call(&AdController::OpenInstagram), 36)
                               .object();
  auto& layout = card.add<GameOverLayout>();
  layout.rowHeight = kRow;
  layout.fullCardHeight = kCardHeight;
  layout.multiplier = triple;
  layout.card = card;
  layout.below[0] = restart;
  layout.below[1] = social;
  // These repeat the rows the two buttons were given above and must change with them. Rows are 170
  // apart, so moving up by one row takes 905 to 735, the multiplier's place, and 1075 to 905.
  layout.belowTops[0] = 905;
  layout.belowTops[1] = 1075;
}

void buildScreen(engine::Runtime& rt, const MapTheme& theme, BallMove& move, engine::Object& ball) {
  engine::Object& canvas = ui::canvas(rt, "Canvas");
  // A soft shade behind the score keeps it readable over the clouds: wide enough for five digits,
  // and clear of the ball's column on the left.
  ui::card(rt, "ScoreShade", canvas, {{0.5f, 0}, {0, 150}, {440, 160}}, colors::kHudPlate, false);
  engine::Object& score =
      ui::label(rt, "ScoreText", canvas, {{0.5f, 0}, {0, 150}, {420, 150}}, "0", 116, colors::kText, true)
          .object();
  move.scoreText = score;
  // The ball flies in the left quarter of the screen, under the whole height of it: the timers and
  // the pause button keep to the right so that nothing of the HUD hides it.
  move.bonusTimerUI = timerBar(rt, canvas, "ShieldTimer", "KALKAN", 300, 320, Color::rgb(110, 225, 255));
  move.gemBonusTimerUI = timerBar(rt, canvas, "GemTimer", "ELMAS", 300, 440, Color::rgb(255, 150, 245));

  // Taps pass through the start overlay: the ball starts on any tap that is not on a control.
  engine::Object& overlay = ui::cover(rt, "StartMenu", canvas, {0.03f, 0.05f, 0.12f, 0.45f}, false);
  ui::label(rt, "Title", overlay, {{0.5f, 0.3f}, {0, 0}, {1000, 180}}, "SKYHOOP", 150, colors::kSun, true);
  ui::label(rt, "MapTitle", overlay, {{0.5f, 0.38f}, {0, 0}, {900, 70}}, theme.title, 50, colors::kText,
            true);
  ui::label(rt, "TapText", overlay, {{0.5f, 0.62f}, {0, 0}, {1000, 110}}, "UÇMAK İÇİN DOKUN", 78,
            colors::kText, true);
  ui::label(rt, "HintText", overlay, {{0.5f, 0.69f}, {0, 0}, {1000, 60}},
            "Engellerin arasından geç, yıldızları topla!", 40, colors::kSoft);
  move.startMenu = overlay;

  engine::Object& adScreen = ui::cover(rt, "AdScreen", canvas, colors::kShade);
  auto& controller = adScreen.add<AdController>();
  controller.player = ball;
  controller.startMenu = overlay;
  buildGameOver(rt, controller);
  adScreen.setActive(false);
  move.adScreen = adScreen;

  Ref<AdController> pauser(controller);
  engine::Object& pause =
      ui::button(
          rt, "PauseButton", canvas, {{1, 0}, {-100, 100}, {120, 120}}, "II", colors::kPlain,
          [pauser] {
            if (pauser) pauser->Pause();
          },
          56)
          .object();
  // The game-over panel lies over the pause button.
  pause.setSiblingIndex(adScreen.siblingIndex());
  auto& keys = canvas.add<PauseKeys>();
  keys.ball = move;
  keys.pauser = controller;
}
}  // namespace

void buildRoundScene(engine::Runtime& rt, int map) {
  const MapTheme& theme = mapTheme(map);
  std::vector<Ref<engine::Object>> layers = buildLayers(rt, theme);
  Ball ball = buildBall(rt);
  PrefabSpawner& spawner = buildSpawner(rt, theme, *ball.object);
  ball.move->prefabSpawner = spawner.object();
  engine::Camera& camera = buildCamera(rt, theme, map);
  spawner.view = camera;
  spawner.pieceHalfWidth = course::kCapWidth / 2;
  camera.object().add<CameraFollow>().followGameObject = *ball.object;
  auto& loop = camera.object().add<BackgroundLoop>();
  loop.levels = std::move(layers);
  loop.choke = kChoke;
  buildScreen(rt, theme, *ball.move, *ball.object);
}

}  // namespace skyhoop
