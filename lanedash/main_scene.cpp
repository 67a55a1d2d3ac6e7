/*
 * Builds the play scene as a tree of objects and links their components. The world comes first:
 * camera, lane guides, spawner, remover and character. Then one manager object gets the game,
 * pause and game-over components, and the interface builders fill in the labels, hearts and panels
 * these work with. The links are Ref handles, and button callbacks test theirs before each call,
 * as the target may be gone by then. Order matters: a builder can only link what already exists,
 * and interface parts made later are drawn over earlier ones.
 */
#include <string>

#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail.h"
#include "engine/runtime.h"
#include "hub/scene_loader.h"
#include "lanedash/blocks.h"
#include "lanedash/character.h"
#include "lanedash/character_movement.h"
#include "lanedash/destroyer.h"
#include "lanedash/game_manager_lanedash.h"
#include "lanedash/hold_control.h"
#include "lanedash/notice_plate.h"
#include "lanedash/panels.h"
#include "lanedash/scenes.h"
#include "lanedash/skins.h"
#include "lanedash/sounds.h"
#include "lanedash/spawner.h"
#include "lanedash/start_keys.h"
#include "lanedash/tags.h"
#include "lanedash/ui_build.h"

namespace lanedash {

namespace {
using engine::Color;
using engine::Ref;
using engine::Vec2;
using ui::Place;
namespace colors = ui::colors;

// The world as the camera shows it: 10 units high, 5.625 wide (portrait).
constexpr float kViewHalfHeight = 5;
// The view ends at 5, so a spawn point lies 1.4 units outside it and a new block is not seen
// popping into place.
constexpr float kSpawnHeight = 6.4f;  // just above the top edge
// Half a unit above the block points, so a bonus starts a little further out than a block.
constexpr float kBonusHeight = 6.9f;
// The remover's box is 1 unit high, so it spans -7.1 to -6.1 and its top lies 1.1 units under the
// visible edge at -5.
constexpr float kRemoverHeight = -6.6f;  // below the bottom edge
// Five lanes centred on 0 lie at -2.2, -1.1, 0, 1.1 and 2.2, within the visible half width of
// about 2.81.
constexpr float kLaneSpacing = 1.1f;
constexpr float kCharacterHeight = -2.6f;
// Measured from the character's centre to each piece, so the two centres are 1.9 apart. With the
// piece radius of 0.24 a full turn sweeps a circle of radius 1.19, which at height -2.6 reaches
// down to -3.79 and stays in view.
constexpr float kPieceDistance = 0.95f;
constexpr float kPieceDiameter = 0.48f;
// The plates of the HUD behind the score and the lives: dark enough for their text to read at
// 3:1 or better whatever passes under them, light enough to see the blocks coming through.
constexpr Color kHudPlateColor{0.05f, 0.06f, 0.09f, 0.65f};
// The plates behind the texts of the play field while they are fully shown: the hints' lighter,
// the notices' (red and gold on any background) darker.
constexpr float kHintPlateOpacity = 0.65f;
constexpr float kNoticePlateOpacity = 0.9f;
// The turn controls, in reference pixels: from below the HUD down to the banner's strip.
constexpr float kTurnAreaTop = 340;
// What remains of the reference height once the banner's strip and the part above the controls are
// taken off; it follows a change of either.
constexpr float kTurnAreaHeight = engine::kReferenceHeight - ui::kBannerHeight - kTurnAreaTop;

// The orthographic size is half the visible height, so 5 shows the 10 units that the heights and
// lanes above are laid out for. The object stands at z = -10, in front of the world's objects at z
// = 0.
engine::Camera& buildCamera(engine::Runtime& rt) {
  engine::Object& holder = rt.createObject("Main Camera");
  holder.transform().localPosition = {0, 0, -10};
  auto& camera = holder.add<engine::Camera>();
  camera.orthographic = true;
  camera.orthographicSize = kViewHalfHeight;
  camera.backgroundColor = Color::rgb(34, 40, 52);
  return camera;
}

// Draws one faint line per lane, as tall as the view. Lane 0 gives (0 - 2) * 1.1 = -2.2 and lane 4
// gives 2.2, the same formula as for the spawn points, so the two must change together.
void buildPlayField(engine::Runtime& rt) {
  engine::Object& field = rt.createObject("PlayField");
  for (int lane = 0; lane < 5; ++lane) {
    engine::Object& guide = rt.createObject("LaneGuide" + std::to_string(lane), &field);
    guide.transform().localPosition = {(lane - 2) * kLaneSpacing, 0, 0};
    auto& renderer = guide.add<engine::SpriteRenderer>();
    renderer.sprite = engine::Sprite::rect({0.04f, 2 * kViewHalfHeight});
    renderer.color = {1, 1, 1, 0.07f};
    // Below the orders 4 and 5 of the trails and pieces, so the guides stay behind the character.
    renderer.sortingOrder = -1;
  }
}

// The points are children of the holder, which stays at the origin, so their local positions are
// also world positions. The spawner gets its points and its three template lists here.
Spawner& buildSpawner(engine::Runtime& rt) {
  engine::Object& holder = rt.createObject("Spawner");
  auto& spawner = holder.add<Spawner>();
  for (int i = 0; i < 5; ++i) {
    engine::Object& point = rt.createObject("SpawnPoint" + std::to_string(i), &holder);
    point.transform().localPosition = {(i - 2) * kLaneSpacing, kSpawnHeight, 0};
    spawner.spawnPoints.emplace_back(point);
  }
  // Bonuses have three points of their own at -1.3, 0 and 1.3. The outer two lie between lanes,
  // not on the guides at 1.1 and 2.2.
  for (int i = 0; i < 3; ++i) {
    engine::Object& point = rt.createObject("BonusPoint" + std::to_string(i), &holder);
    point.transform().localPosition = {(i - 1) * 1.3f, kBonusHeight, 0};
    spawner.bonusSpawnPoints.emplace_back(point);
  }
  spawner.bigBlockPrefabs = bigBlockTemplates();
  spawner.miniBlockPrefabs = miniBlockTemplates();
  spawner.bonusPrefabs = bonusTemplates();
  return spawner;
}

// A trigger area under the screen that meets whatever has fallen through. It spans -7 to 7 in x,
// far beyond the lanes, so a wide or turned shape at the edge still touches it.
void buildRemover(engine::Runtime& rt) {
  engine::Object& holder = rt.createObject("Destroyer");
  holder.transform().localPosition = {0, kRemoverHeight, 0};
  auto& area = holder.add<engine::BoxCollider2D>();
  // A trigger reports overlaps without pushing, so falling shapes are not stopped by it.
  area.isTrigger = true;
  area.size = {14, 1};
  holder.add<Destroyer>();
}

// Adds one of the two pieces to the body. The body must already have its Character, because the
// result of the lookup is dereferenced without a test. The sign of the distance picks the side.
engine::Object& buildPiece(engine::Runtime& rt, engine::Object& body, std::string name, float along) {
  engine::Object& piece = rt.createObject(std::move(name), &body);
  piece.add<CharacterPiece>().character = *body.get<Character>();
  // The character stands turned by 90 degrees, so its local y axis points sideways.
  piece.transform().localPosition = {0, along, 0};
  // The radius of 0.24 matches the picture's diameter of 0.48, so the piece is hit where it is
  // seen; both come from the same constant.
  auto& area = piece.add<engine::CircleCollider2D>();
  area.isTrigger = true;
  area.radius = kPieceDiameter / 2;
  auto& trail = piece.add<engine::Trail>();
  trail.lifetime = 0.35f;
  // 0.48 * 0.7 gives 0.336, narrower than the piece, and the trail's order of 4 keeps it under the
  // picture's 5.
  trail.width = kPieceDiameter * 0.7f;
  trail.sortingOrder = 4;
  // The picture sits on a child object, apart from the collider and the trail.
  engine::Object& look = rt.createObject("Picture", &piece);
  auto& renderer = look.add<engine::SpriteRenderer>();
  // The first skin is the starting look, so the skin list must have at least one entry.
  renderer.sprite = characterSkinSprites(kPieceDiameter)[0];
  renderer.sortingOrder = 5;
  return piece;
}

// Character is added before the pieces because buildPiece looks it up on the body. The pieces and
// the pivot mark are children, so they move and turn with the body.
engine::Object& buildCharacter(engine::Runtime& rt) {
  engine::Object& body = rt.createObject("Character");
  body.transform().localPosition = {0, kCharacterHeight, 0};
  // With this start angle the pieces stand side by side at the same height, 0.95 to the left and
  // right of the centre.
  body.transform().setRotation(engine::Quat::euler(0, 0, 90));
  auto& rigidbody = body.add<engine::Rigidbody2D>();
  // A kinematic body is moved by code and not by forces, so hits and gravity do not shift the
  // character.
  rigidbody.bodyType = engine::BodyType::Kinematic;
  rigidbody.gravityScale = 0;
  body.add<CharacterMovement>();
  body.add<Character>();
  buildPiece(rt, body, "PieceA", kPieceDistance);
  buildPiece(rt, body, "PieceB", -kPieceDistance);
  engine::Object& pivot = rt.createObject("Pivot", &body);
  auto& orbit = pivot.add<engine::SpriteRenderer>();
  orbit.sprite = engine::Sprite::circle(0.14f);
  orbit.color = {1, 1, 1, 0.35f};
  orbit.sortingOrder = 4;
  return body;
}

// Everything the manager shows, bound to it and to the two panels.
struct Hud {
  // Set by buildHud; the pause button and the three full-screen panels are put on it afterwards.
  engine::Object* canvas = nullptr;
  engine::Object* pauseButton = nullptr;
};

// A label of the play field with a plate behind it (made first, so it is drawn under the text),
// so it reads over any background, block or bonus. The plate follows the label's place and fade.
engine::Label& platedLabel(engine::Runtime& rt, std::string name, engine::Object& parent, Place place,
                           std::string text, float fontSize, Color color, bool bold, float opacity) {
  // The name is copied here and moved only in the next statement, so the order of these two
  // matters. The shade's own alpha lasts only until the first lateUpdate of NoticePlate, which
  // sets it from the label.
  engine::Image& plate = hub::ui::panel(rt, name + "Plate", parent, place, colors::kShade, 0.35f, false);
  engine::Label& label =
      ui::label(rt, std::move(name), parent, place, std::move(text), fontSize, color, bold);
  auto& follow = plate.object().add<NoticePlate>();
  follow.label = label;
  follow.opacity = opacity;
  return label;
}

// Creates the canvas and what is shown during play, and stores in the manager the labels and
// hearts it works with. It needs the character's movement for the turn controls, so the character
// is built earlier.
Hud buildHud(engine::Runtime& rt, GameManager_Lanedash& manager, CharacterMovement& movement) {
  Hud hud;
  engine::Object& canvas = ui::canvas(rt, "Canvas");
  hud.canvas = &canvas;
  // The plates of the HUD: the world is drawn under the interface, and the blocks and bonuses
  // that fall through the top of the screen pass under them, seen but never over the score or
  // the lives. Only the texts have plates: every frame blends them, and the pause button and the
  // hearts are solid.
  hub::ui::panel(rt, "ScorePlate", canvas, {{0.5f, 0}, {0, 182}, {500, 285}}, kHudPlateColor, 0.12f, false);
  // The vertical offset is the middle of a part: 161 with a height of 205 covers about 58 to 264,
  // enough for the hearts and for the caption and number below them.
  hub::ui::panel(rt, "LifePlate", canvas, {{1, 0}, {-145, 161}, {270, 205}}, kHudPlateColor, 0.12f, false);
  manager.scoreText =
      ui::label(rt, "ScoreText", canvas, {{0.5f, 0}, {0, 130}, {500, 160}}, "0", 130, colors::kText, true);
  ui::label(rt, "HighscoreCaption", canvas, {{0.5f, 0}, {0, 235}, {400, 50}}, "EN YÜKSEK", 34, colors::kDim);
  manager.highscoreText =
      ui::label(rt, "HighscoreText", canvas, {{0.5f, 0}, {0, 292}, {400, 60}}, "0", 48, colors::kGold);

  const auto heartPicture = engine::Sprite::diamond({70, 70});
  engine::Object& heart0 =
      ui::picture(rt, "Heart0", canvas, {{1, 0}, {-190, 110}, {70, 70}}, heartPicture, colors::kDanger)
          .object();
  engine::Object& heart1 =
      ui::picture(rt, "Heart1", canvas, {{1, 0}, {-100, 110}, {70, 70}}, heartPicture, colors::kDanger)
          .object();
  // A new scene shows one heart; the manager holds both and so can switch the second.
  heart1.setActive(false);
  manager.heart = {Ref<engine::Object>(heart0), Ref<engine::Object>(heart1)};
  ui::label(rt, "LifeCaption", canvas, {{1, 0}, {-145, 180}, {260, 44}}, "EKSTRA CAN", 30, colors::kDim);
  manager.lifeText =
      ui::label(rt, "LifeText", canvas, {{1, 0}, {-145, 230}, {120, 50}}, "0", 44, colors::kText, true);

  // The two turn controls: the left and the right half of the screen, from below the score
  // down to the banner.
  auto turnArea = [&](std::string name, float anchorX, std::function<void()> press,
                      std::function<void()> release) {
    // The picture is fully transparent: it marks out the area without hiding the field. Half the
    // height is added to the top because the offset gives the centre.
    engine::Image& area = ui::panel(
        rt, std::move(name), canvas,
        {{anchorX, 0}, {0, kTurnAreaTop + kTurnAreaHeight / 2}, {540, kTurnAreaHeight}}, Color::clear());
    auto& control = area.object().add<HoldControl>();
    control.onPress = std::move(press);
    control.onRelease = std::move(release);
  };
  // Captured by value in the four callbacks below, each of which does nothing once the movement
  // component is gone. Press and release are passed on separately, so a turn can last as long as
  // the hold.
  Ref<CharacterMovement> turner(movement);
  turnArea(
      "LeftButton", 0.25f,
      [turner] {
        if (turner) turner->leftButtonPointerDown();
      },
      [turner] {
        if (turner) turner->leftButtonPointerUp();
      });
  turnArea(
      "RightButton", 0.75f,
      [turner] {
        if (turner) turner->rightButtonPointerDown();
      },
      [turner] {
        if (turner) turner->rightButtonPointerUp();
      });
  // At a keyboard the hints name the keys that turn as well.
  const bool touch = rt.input().hasTouchScreen();
  // Anchored to the bottom edge, with its centre 60 above the banner. The keyboard text is longer,
  // so it gets size 32 instead of 36 in the same 480 wide box.
  platedLabel(rt, "LeftHint", canvas, {{0.25f, 1}, {0, -(ui::kBannerHeight + 60)}, {480, 60}},
              touch ? "◀ SOLA DÖN" : "◀ SOLA DÖN (A / ←)", touch ? 36 : 32, colors::kDim, false,
              kHintPlateOpacity);
  platedLabel(rt, "RightHint", canvas, {{0.75f, 1}, {0, -(ui::kBannerHeight + 60)}, {480, 60}},
              touch ? "SAĞA DÖN ▶" : "(D / →) SAĞA DÖN ▶", touch ? 36 : 32, colors::kDim, false,
              kHintPlateOpacity);

  engine::Label& lastLife =
      platedLabel(rt, "LastLifeText", canvas, {{0.5f, 0.4f}, {0, 0}, {1020, 110}}, "EKSTRA CAN KULLANILDI!",
                  58, colors::kDanger, true, kNoticePlateOpacity);
  // Starts invisible; the plate's alpha is 0.9 times the label's, so it is 0 as well until the
  // label is faded in.
  lastLife.color.a = 0;
  manager.lastLifeText = lastLife;
  // Its object is named by a constant from tags and, unlike the label above, it is not stored in
  // the manager. Place and text are only starting values; the plate follows when the label is
  // moved.
  engine::Label& notice =
      platedLabel(rt, tags::kFloatingBonusTextObject, canvas, {{0, 0}, {540, 960}, {200, 80}}, "+5", 60,
                  colors::kGold, true, kNoticePlateOpacity);
  notice.color.a = 0;
  return hud;
}

// This screen is left active, so the scene opens on it, while the pause and game-over panels start
// hidden.
void buildStartScreen(engine::Runtime& rt, engine::Object& canvas, GameManager_Lanedash& manager) {
  engine::Object& screen = ui::fullPanel(rt, "StartScreen", canvas, colors::kShade).object();
  manager.startScreen = screen;
  ui::label(rt, "Title", screen, {{0.5f, 0.22f}, {0, 0}, {1000, 180}}, "LANEDASH", 150, colors::kAccent,
            true);
  ui::label(rt, "Hint", screen, {{0.5f, 0.36f}, {0, 0}, {960, 90}}, "İki parçayı da bloklardan uzak tut!", 50,
            colors::kText);
  ui::label(rt, "Hint2", screen, {{0.5f, 0.41f}, {0, 0}, {1000, 80}},
            rt.input().hasTouchScreen() ? "Dönmek için ekranın sol ya da sağ yarısına basılı tut."
                                        : "A / D ya da ← / → ile dön, P ile duraklat.",
            34, colors::kDim);
  ui::label(rt, "Hint3", screen, {{0.5f, 0.45f}, {0, 0}, {960, 80}},
            "Düşen bonusları topla: her biri 5 puan.", 38, colors::kDim);
  Ref<engine::Object> screenRef(screen);
  Ref<GameManager_Lanedash> managerRef(manager);
  // StartKeys is given the same button that is tapped, so both ways of starting share one
  // callback.
  screen.add<StartKeys>().button = ui::button(
      rt, "StartButton", screen, {{0.5f, 0.58f}, {0, 0}, {620, 200}}, "BAŞLA", colors::kGood,
      [screenRef, managerRef] {
        if (screenRef) screenRef->setActive(false);
        if (managerRef) managerRef->startGame();
      },
      80);
  // Asks the manager for an extra life and leaves the start screen open; the game still begins
  // only with the start button.
  ui::button(
      rt, "ExtraLifeButton", screen, {{0.5f, 0.7f}, {0, 0}, {720, 150}}, "REKLAM İZLE: +1 CAN", colors::kCalm,
      [managerRef] {
        if (managerRef) managerRef->extraLife();
      },
      50);
}

// Leaves the play scene for the menu; time runs again there.
std::function<void()> backToMenu(engine::Runtime& rt, hub::SceneLoader& loader) {
  // The returned callback serves the menu buttons of both panels. It keeps a plain reference to
  // the runtime, which must outlive those buttons, but a handle to the loader.
  Ref<hub::SceneLoader> loaderRef(loader);
  return [&rt, loaderRef] {
    // Opening either panel set the time scale to 0, and leaving this way skips the Toggle that
    // would set it back.
    rt.setTimeScale(1);
    if (loaderRef) loaderRef->goToScene("MainMenu");
  };
}

// Builds the panel and gives it to Pause, whose Toggle only logs a warning while it has none. The
// resume button calls the same Toggle as the pause button, which closes the panel because it is
// open by then.
void buildPausePanel(engine::Runtime& rt, engine::Object& canvas, Pause& pause, hub::SceneLoader& loader) {
  engine::Object& panel = ui::fullPanel(rt, "PausePanel", canvas, colors::kShade).object();
  engine::Object& card =
      ui::panel(rt, "PauseCard", panel, {{0.5f, 0.5f}, {0, 0}, {860, 760}}, colors::kCard).object();
  ui::label(rt, "PauseTitle", card, {{0.5f, 0}, {0, 130}, {800, 120}}, "DURAKLATILDI", 80, colors::kText,
            true);
  Ref<Pause> pauseRef(pause);
  ui::button(
      rt, "ResumeButton", card, {{0.5f, 0.5f}, {0, 20}, {600, 170}}, "DEVAM ET", colors::kGood,
      [pauseRef] {
        if (pauseRef) pauseRef->Toggle();
      },
      64);
  ui::button(rt, "PauseMenuButton", card, {{0.5f, 1}, {0, -140}, {600, 150}}, "ANA MENÜ", colors::kQuiet,
             backToMenu(rt, loader), 56);
  // Toggle flips the active state, so the panel has to start hidden for the first call to open it.
  panel.setActive(false);
  pause.ui = panel;
}

// Besides the panel, this sets the manager's score and time labels, which start as "0" and "0:00"
// placeholders.
void buildGameOverPanel(engine::Runtime& rt, engine::Object& canvas, GameManager_Lanedash& manager,
                        GameoverScreen& screen, hub::SceneLoader& loader) {
  engine::Object& panel = ui::fullPanel(rt, "GameOverPanel", canvas, colors::kShade).object();
  engine::Object& card =
      ui::panel(rt, "GameOverCard", panel, {{0.5f, 0.5f}, {0, 0}, {900, 1100}}, colors::kCard).object();
  ui::label(rt, "GameOverTitle", card, {{0.5f, 0}, {0, 130}, {860, 130}}, "OYUN BİTTİ", 96, colors::kDanger,
            true);
  ui::label(rt, "GameoverScoreCaption", card, {{0.5f, 0}, {0, 270}, {600, 60}}, "SKOR", 40, colors::kDim);
  manager.gameoverScoreText = ui::label(rt, "GameoverScoreText", card, {{0.5f, 0}, {0, 370}, {600, 140}}, "0",
                                        120, colors::kText, true);
  ui::label(rt, "ElapsedTimeCaption", card, {{0.5f, 0}, {0, 490}, {600, 60}}, "SÜRE", 40, colors::kDim);
  manager.elapsedTimeText = ui::label(rt, "ElapsedTimeText", card, {{0.5f, 0}, {0, 560}, {600, 90}}, "0:00",
                                      70, colors::kText, true);
  // Restarting closes the panel through Toggle, which sets time running and reloads the active
  // scene, so nothing is reset by hand here.
  Ref<GameoverScreen> screenRef(screen);
  ui::button(
      rt, "RestartButton", card, {{0.5f, 1}, {0, -330}, {640, 170}}, "TEKRAR OYNA", colors::kGood,
      [screenRef] {
        if (screenRef) screenRef->Toggle();
      },
      64);
  ui::button(rt, "GameOverMenuButton", card, {{0.5f, 1}, {0, -140}, {640, 150}}, "ANA MENÜ", colors::kQuiet,
             backToMenu(rt, loader), 56);
  // Hidden for the same reason as the pause panel: if it started open, the first Toggle would
  // close it and reload the scene.
  panel.setActive(false);
  screen.ui = panel;
}
}  // namespace

// Runs the builders in the order their links need: the camera, spawner and character before the
// manager that refers to them, the manager before the interface, and the canvas before the panels.
void buildMainScene(engine::Runtime& rt) {
  buildSounds(rt);
  engine::Camera& camera = buildCamera(rt);
  buildPlayField(rt);
  Spawner& spawner = buildSpawner(rt);
  buildRemover(rt);
  engine::Object& character = buildCharacter(rt);

  // All the controlling components share this one object, so they live and go together with the
  // scene.
  engine::Object& managerObject = rt.createObject(tags::kGameManagerObject);
  auto& manager = managerObject.add<GameManager_Lanedash>();
  auto& gameOver = managerObject.add<GameoverScreen>();
  auto& pause = managerObject.add<Pause>();
  auto& loader = managerObject.add<hub::SceneLoader>();
  managerObject.add<PauseKeys>().pause = pause;
  manager.gameOverScreen = gameOver;
  manager.spawner = spawner;
  manager.character = character;
  manager.mainCamera = camera;
  // Made with the same diameter as the pieces' first picture, so a change of skin keeps the size
  // that the collider matches.
  manager.characterSkins = characterSkinSprites(kPieceDiameter);
  manager.characterSkinTints = characterSkinColors();

  // The movement component is dereferenced untested; buildCharacter has added it.
  Hud hud = buildHud(rt, manager, *character.get<CharacterMovement>());
  Ref<Pause> pauseRef(pause);
  // Made before the panels, so an open full-screen panel is drawn over it.
  engine::Object& pauseButton =
      ui::button(
          rt, "PauseButton", *hud.canvas, {{0, 0}, {110, 110}, {130, 130}}, "II", colors::kQuiet,
          [pauseRef] {
            if (pauseRef) pauseRef->Toggle();
          },
          60)
          .object();
  // Both components get the same button, because opening either panel hides it. Only Pause shows
  // it again on closing; the game-over panel closes by reloading the scene, which builds a new
  // one.
  pause.pauseButton = pauseButton;
  gameOver.pauseButton = pauseButton;
  buildStartScreen(rt, *hud.canvas, manager);
  buildPausePanel(rt, *hud.canvas, pause, loader);
  buildGameOverPanel(rt, *hud.canvas, manager, gameOver, loader);
}

}  // namespace lanedash
