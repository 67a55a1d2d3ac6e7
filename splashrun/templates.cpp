/*
 * Describes the obstacles, pick-ups, balloons and effects of a run as templates: a name plus a
 * captureless function that furnishes the object it is handed. Calling one of the public functions
 * therefore builds nothing yet. Furnishing means setting a tag, adding colliders and bodies, and
 * hanging coloured solids on the object; where two kinds of contact must be told apart, a child
 * carries the second tag. Enemies and bosses pass through armEnemy, which hands their script two
 * more of these templates, the balloon and the break effect. The runner arrives from the -z side,
 * so zones lie at negative z and faces look that way.
 */
#include "splashrun/templates.h"

#include <array>
#include <cmath>

#include "engine/physics3d/collider3d.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime.h"
#include "splashrun/burst.h"
#include "splashrun/enemy_script.h"
#include "splashrun/models.h"
#include "splashrun/tags.h"

namespace splashrun::templates {

namespace {
using engine::Color;
using engine::Object;
using engine::Vec3;

// Sizes the wall as well as the duel zones of wall and boss, so a change here moves what blocks
// the road and what starts a duel together.
constexpr float kRoadWidth = 16;
constexpr float kBalloonHeight = 2.2f;
constexpr int kBalloonsInRow = 6;

const Color kBalloonBlue = Color::rgb(60, 170, 255);
const Color kEnemyRed = Color::rgb(220, 70, 70);
const Color kBossPurple = Color::rgb(140, 70, 200);

// Adds a new collider on every call, so one object can carry several: armEnemy gives the same
// enemy a trigger and a solid. The size is the full extent, not half of it, and the centre is an
// offset from the object's origin.
engine::BoxCollider& boxArea(Object& object, Vec3 size, Vec3 centre, bool trigger) {
  auto& area = object.add<engine::BoxCollider>();
  area.size = size;
  area.center = centre;
  area.isTrigger = trigger;
  return area;
}

// A trigger zone child: the runner entering it starts the duel with its owner.
void zone(Object& owner, const char* tag, Vec3 at, Vec3 size) {
  Object& area = owner.runtime().createObject(std::string(tag) + "_Zone", &owner);
  area.setTag(tag);
  area.transform().localPosition = at;
  // Raised by half its height so that the box stands on the given point: a zone 20 high placed at
  // y = 0 reaches from 0 to 20.
  boxArea(area, size, {0, size.y / 2, 0}, true);
}

// Without gravity and with its rotation locked, a balloon has no motion of its own from here;
// whatever throws it has to set it moving. The mass is the one thing the two kinds of balloon
// choose differently, 0.05 for the runner's and 0.1 for the enemy's.
void balloonBody(Object& object, float mass) {
  auto& body = object.add<engine::Rigidbody>();
  body.mass = mass;
  body.useGravity = false;
  body.freezeRotation = engine::AxisLock::all();
}

void enemyLooks(Object& object, Color color, float size) {
  engine::Runtime& rt = object.runtime();
  models::Look look{"Model",
                    Color::rgb(120, 200, 110),
                    color,
                    Color::rgb(60, 40, 40),
                    Color::rgb(250, 240, 200),
                    models::Hat::Horns,
                    size};
  // The half turn about y points the figure's +z towards -z, where the runner comes from.
  models::character(rt, object, look, "Shoot").transform().setRotation(engine::Quat::euler(0, 180, 0));
}

// A lane enemy: a horned blob, each colour one solid.
void blobLooks(Object& object, Color color) {
  engine::Runtime& rt = object.runtime();
  models::solid(rt, object, models::MeshBatch().box({0, 2.2f, 0}, {3.2f, 4.4f, 2.2f}), color, "Body");
  models::solid(rt, object, models::MeshBatch().ball({0, 5, 0}, 2.2f), Color::rgb(120, 200, 110), "Head");
  models::solid(
      rt, object,
      models::MeshBatch().box({-0.8f, 6.1f, 0}, {0.35f, 1, 0.35f}).box({0.8f, 6.1f, 0}, {0.35f, 1, 0.35f}),
      Color::rgb(250, 240, 200), "Horns");
  // Placed on the -z side, so the blob looks at the runner without the half turn that the boss's
  // figure gets.
  models::solid(rt, object,
                models::MeshBatch()
                    .box({-0.45f, 5.2f, -1.05f}, {0.35f, 0.4f, 0.1f})
                    .box({0.45f, 5.2f, -1.05f}, {0.35f, 0.4f, 0.1f}),
                Color::black(), "Eyes");
}

// How deep a wall's solid reaches under the road, where an enemy's footing lies.
constexpr float kUnderground = 1;

// An enemy clears the walls it touches: besides the trigger that the runner and the balloons
// meet, it stands on a solid footing under the road's surface, where only a wall's solid (which
// reaches as deep) meets it. The runner, on the road, never touches it.
void armEnemy(Object& object, Vec3 size, Vec3 centre) {
  boxArea(object, size, centre, true);
  // The footing is 0.8 high around y = -0.5, so it spans -0.9 to -0.1: it stays 0.1 below the
  // road's surface and 0.1 above the bottom of a wall's solid at -1. Making it taller could bring
  // it up to the runner.
  boxArea(object, {size.x, kUnderground - 0.2f, size.z}, {0, -kUnderground / 2, 0}, false);
  auto& script = object.add<Enemy_Script>();
  // These calls only hand over recipes; no balloon or effect exists until the script makes one.
  script.Enemy_Water_Baloons = enemyBalloon();
  script.Breaking_Object = breakEffect();
}
}  // namespace

engine::Template waterBalloonPickUp() {
  return {"Water_Baloon_Row", [](Object& o) {
            engine::Runtime& rt = o.runtime();
            // The height sits on the row's root and the balloons keep local y = 0, so code that
            // replaces the root's whole position must keep this y or the row drops to the road.
            o.transform().localPosition = {0, kBalloonHeight, 0};
            // A short row along the lane: each balloon of it is one pick-up.
            const auto balloonMesh = models::primitiveMesh(rt, models::Primitive::Ball, {2, 0, 0});
            // The mesh is fetched once before the loop and shared by the row. The balloons stand
            // at z = 0, 9, 18 and so on up to 45, so the row stretches 45 ahead of its origin, not
            // to both sides of it.
            for (int i = 0; i < kBalloonsInRow; ++i) {
              Object& balloon = rt.createObject("Water_Baloon", &o);
              balloon.setTag(tags::kWaterBaloon);
              balloon.transform().localPosition = {0, 0, static_cast<float>(i) * 9};
              auto& area = balloon.add<engine::SphereCollider>();
              area.radius = 1.6f;
              area.isTrigger = true;
              auto& look = balloon.add<engine::MeshRenderer>();
              look.mesh = balloonMesh;
              look.color = kBalloonBlue;
            }
          }};
}

engine::Template enemy() {
  return {"Enemy", [](Object& o) {
            o.setTag(tags::kEnemy);
            armEnemy(o, {3.6f, 6, 2.5f}, {0, 3, 0});
            blobLooks(o, kEnemyRed);
          }};
}

// Shares the enemy tag but has no Enemy_Script, so code that meets this tag must not count on
// finding the script. The trigger spans y = 2.8 to 6, which leaves a gap of 2.8 to roll through;
// it reaches 0.8 above and below the drawn beam. The posts are only drawn and have no collider.
engine::Template bar() {
  return {"Bar", [](Object& o) {
            engine::Runtime& rt = o.runtime();
            o.setTag(tags::kEnemy);
            boxArea(o, {4.4f, 3.2f, 1.2f}, {0, 4.4f, 0}, true);
            models::solid(rt, o, models::MeshBatch().box({0, 4.4f, 0}, {4.6f, 1.6f, 1}),
                          Color::rgb(250, 200, 40), "Beam");
            models::solid(rt, o,
                          models::MeshBatch()
                              .box({-2.2f, 2.4f, 0}, {0.4f, 4.8f, 0.4f})
                              .box({2.2f, 2.4f, 0}, {0.4f, 4.8f, 0.4f}),
                          Color::rgb(90, 90, 100), "Posts");
          }};
}

// The zone is 100 long around z = -70, so the duel can start 120 before the boss and the zone ends
// 20 short of it. Its width of 32 allows for the boss's lane: with the boss at x = 8 it covers -8
// to 24, still the whole road from -8 to 8.
engine::Template boss() {
  return {"Boss", [](Object& o) {
            o.setTag(tags::kEnemy);
            armEnemy(o, {5, 9, 3}, {0, 4.5f, 0});
            enemyLooks(o, kBossPurple, 1.5f);
            // Wide enough to cover every lane whichever lane the boss stands in.
            zone(o, tags::kEnemyBoss, {0, 0, -70}, {2 * kRoadWidth, 20, 100});
          }};
}

engine::Template car() {
  return {"Car", [](Object& o) {
            engine::Runtime& rt = o.runtime();
            o.setTag(tags::kCars);
            // Turned to drive down the road towards the runner.
            o.transform().setRotation(engine::Quat::euler(0, 180, 0));
            // Driven by code; its body (without gravity until a knock-away) makes it report
            // against the enemies its plough sweeps away.
            auto& body = o.add<engine::Rigidbody>();
            body.mass = 0.5f;
            body.useGravity = false;
            body.freezeRotation = engine::AxisLock::all();
            // Spans y = 0.4 to 3.8.
            boxArea(o, {3.8f, 3.4f, 7}, {0, 2.1f, 0}, true);  // clear of the road, so it rubs on nothing
            const Color paint = Color::rgb(255, 120, 40);
            models::solid(rt, o, models::MeshBatch().box({0, 1.4f, 0}, {3.6f, 1.8f, 7}), paint, "Chassis");
            models::solid(rt, o, models::MeshBatch().box({0, 3, -0.5f}, {3.2f, 1.4f, 3.6f}),
                          Color::rgb(170, 220, 250), "Cabin");
            models::MeshBatch wheels;
            for (float x : {-1.8f, 1.8f}) {
              for (float z : {-2.3f, 2.3f}) {
                wheels.cylinder({x, 0.7f, z}, 0.7f, 0.6f, engine::Quat::euler(0, 0, 90));
              }
            }
            models::solid(rt, o, wheels, Color::rgb(30, 30, 30), "Wheels");
            // The plough in front of the car sweeps away the enemies in its lane.
            Object& sweeper = rt.createObject("Sweeper", &o);
            sweeper.setTag(tags::kDestroyCar);
            // In the car's own space +z is its front, which the half turn points at the runner.
            // The plough's box spans z = 3.5 to 4.5 and so begins exactly where the car's box
            // ends; lengthening the car means moving this too.
            sweeper.transform().localPosition = {0, 0, 4};
            boxArea(sweeper, {3.6f, 3.4f, 1}, {0, 2.1f, 0}, true);
          }};
}

engine::Template wall() {
  return {"Wall", [](Object& o) {
            engine::Runtime& rt = o.runtime();
            o.setTag(tags::kWalls);
            // A solid, not a trigger, from y = -1 to 12. The part below the road is what an
            // enemy's footing meets, so the depth has to stay in step with armEnemy.
            boxArea(o, {kRoadWidth, 12 + kUnderground, 2}, {0, (12 - kUnderground) / 2, 0}, false);
            // Held in place by code, its body lets the enemies that stand in it report touching
            // it (two shapes without a body never report).
            auto& body = o.add<engine::Rigidbody>();
            body.isKinematic = true;
            body.useGravity = false;
            // Even rows go into one batch and odd rows into the other, because a batch is drawn in
            // a single colour. Rows are 3 apart but 2.9 high, which leaves a thin joint between
            // them.
            std::array<models::MeshBatch, 2> rows;
            for (int row = 0; row < 4; ++row)
              rows[row % 2].box({0, 1.5f + row * 3.0f, 0}, {kRoadWidth, 2.9f, 2});
            models::solid(rt, o, rows[0], Color::rgb(170, 65, 50), "Bricks");
            models::solid(rt, o, rows[1], Color::rgb(190, 80, 60), "Bricks");
            // Reaches from z = -51 to -1, ending at the wall's front face.
            zone(o, tags::kEnemyWall, {0, 0, -26}, {kRoadWidth, 20, 50});
          }};
}

// The root carries the power-up tag and no collider; the trigger is on the child with the jump
// tag, so a touch reports the child. A radius of 2 around a height of 2 brings the sphere just
// down to the road.
engine::Template jumper() {
  return {"Jumper", [](Object& o) {
            engine::Runtime& rt = o.runtime();
            o.setTag(tags::kPowerUps);
            o.transform().localPosition = {0, 2, 0};
            Object& area = rt.createObject("JumpArea", &o);
            area.setTag(tags::kJump);
            area.add<engine::SphereCollider>().isTrigger = true;
            area.get<engine::SphereCollider>()->radius = 2;
            const Color green = Color::rgb(60, 220, 120);
            models::solid(rt, o,
                          models::MeshBatch()
                              .box({-0.6f, 0, 0}, {0.9f, 1.8f, 0.9f})
                              .box({-0.6f, -0.7f, 0.5f}, {0.9f, 0.5f, 1.6f})
                              .box({0.6f, 0, 0}, {0.9f, 1.8f, 0.9f})
                              .box({0.6f, -0.7f, 0.5f}, {0.9f, 0.5f, 1.6f}),
                          green, "Boots");
          }};
}

// Built like the jumper, with the trigger on a tagged child, but 0.5 higher: its sphere spans y =
// 0.5 to 4.5.
engine::Template magnet() {
  return {"Magnet", [](Object& o) {
            engine::Runtime& rt = o.runtime();
            o.setTag(tags::kPowerUps);
            o.transform().localPosition = {0, 2.5f, 0};
            Object& area = rt.createObject("MagnetArea", &o);
            area.setTag(tags::kMagnet);
            area.add<engine::SphereCollider>().isTrigger = true;
            area.get<engine::SphereCollider>()->radius = 2;
            const Color red = Color::rgb(230, 40, 50);
            models::solid(rt, o,
                          models::MeshBatch()
                              .box({-0.9f, 0, 0}, {0.7f, 2.2f, 0.7f})
                              .box({0.9f, 0, 0}, {0.7f, 2.2f, 0.7f})
                              .box({0, -1.1f, 0}, {2.5f, 0.7f, 0.7f}),
                          red, "Horseshoe");
            models::solid(rt, o,
                          models::MeshBatch()
                              .box({-0.9f, 1.3f, 0}, {0.7f, 0.5f, 0.7f})
                              .box({0.9f, 1.3f, 0}, {0.7f, 0.5f, 0.7f}),
                          Color::rgb(230, 230, 235), "Tips");
          }};
}

// Differs from the enemy's balloon above all in its tag, by which a hit is told to be the runner's
// own throw.
engine::Template thrownBalloon() {
  return {"Thrown_Balloon", [](Object& o) {
            o.setTag(tags::kPlayerBall);
            auto& area = o.add<engine::SphereCollider>();
            area.radius = 1;
            area.isTrigger = true;
            balloonBody(o, 0.05f);
            models::ball(o.runtime(), o, {0, 0, 0}, 1.4f, kBalloonBlue, "Balloon");
          }};
}

// Tagged as an enemy so that touching it counts like touching one, though it carries no
// Enemy_Script.
engine::Template enemyBalloon() {
  return {"Enemy_Balloon", [](Object& o) {
            o.setTag(tags::kEnemy);
            auto& area = o.add<engine::SphereCollider>();
            area.radius = 1;
            area.isTrigger = true;
            balloonBody(o, 0.1f);
            models::ball(o.runtime(), o, {0, 0, 0}, 1.6f, Color::rgb(200, 80, 230), "Balloon");
          }};
}

engine::Template breakEffect() {
  return {"Break_Effect", [](Object& o) {
            engine::Runtime& rt = o.runtime();
            o.add<Burst>();
            models::MeshBatch drops;
            // Six drops about 60 degrees apart (1.047 radians) on a ring of radius 2.5. The
            // doubled angle makes the heights wave between about 1.7 and 4.3: drop 0 is at 3, drop
            // 1 at 4.3, drop 2 at 1.7. They are merged into one solid and cannot move apart
            // singly.
            for (int i = 0; i < 6; ++i) {
              const float a = static_cast<float>(i) * 1.047f;
              drops.ball({std::cos(a) * 2.5f, 3 + std::sin(a * 2) * 1.5f, std::sin(a) * 2.5f}, 1.4f);
            }
            models::solid(rt, o, drops, kBalloonBlue, "Drops");
          }};
}

engine::Template turnEffect() {
  return {
      "Turn_Effect", [](Object& o) {
        engine::Runtime& rt = o.runtime();
        auto& burst = o.add<Burst>();
        burst.from = 0.5f;
        burst.to = 1.6f;
        burst.duration = 1.5f;
        // Eight sparks about 45 degrees apart (0.785 radians) on a level ring of radius 4 at
        // height 3; spark 2, for example, lies near x = 0, z = 4. Unlike the drops of the break
        // effect, they are added one by one.
        for (int i = 0; i < 8; ++i) {
          const float a = static_cast<float>(i) * 0.785f;
          models::ball(rt, o, {std::cos(a) * 4, 3, std::sin(a) * 4}, 1.0f, Color::rgb(255, 215, 60), "Spark");
        }
      }};
}

}  // namespace splashrun::templates
