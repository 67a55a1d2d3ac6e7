#include "splashrun/templates.h"

#include "engine/physics3d/collider3d.h"
#include "engine/physics3d/rigidbody.h"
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

constexpr float kRoadWidth = 16;
constexpr float kBalloonHeight = 2.2f;
constexpr int kBalloonsInRow = 6;

const Color kBalloonBlue = Color::rgb(60, 170, 255);
const Color kEnemyRed = Color::rgb(220, 70, 70);
const Color kBossPurple = Color::rgb(140, 70, 200);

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
  boxArea(area, size, {0, size.y / 2, 0}, true);
}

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
  models::character(rt, object, look, "Shoot").transform().setRotation(engine::Quat::euler(0, 180, 0));
}

void armEnemy(Object& object) {
  auto& script = object.add<Enemy_Script>();
  script.Enemy_Water_Baloons = enemyBalloon();
  script.Breaking_Object = breakEffect();
}
}  // namespace

engine::Template waterBalloonPickUp() {
  return {"Water_Baloon_Row", [](Object& o) {
            engine::Runtime& rt = o.runtime();
            o.transform().localPosition = {0, kBalloonHeight, 0};
            // A short row along the lane: each balloon of it is one pick-up.
            for (int i = 0; i < kBalloonsInRow; ++i) {
              Object& balloon = rt.createObject("Water_Baloon", &o);
              balloon.setTag(tags::kWaterBaloon);
              balloon.transform().localPosition = {0, 0, static_cast<float>(i) * 9};
              auto& area = balloon.add<engine::SphereCollider>();
              area.radius = 1.6f;
              area.isTrigger = true;
              models::ball(rt, balloon, {0, 0, 0}, 2.0f, kBalloonBlue, "Balloon");
              models::box(rt, balloon, {0, 1.1f, 0}, {0.3f, 0.4f, 0.3f}, Color::rgb(30, 110, 200), "Knot");
            }
          }};
}

engine::Template enemy() {
  return {"Enemy", [](Object& o) {
            o.setTag(tags::kEnemy);
            boxArea(o, {3.6f, 6, 2.5f}, {0, 3, 0}, true);
            armEnemy(o);
            enemyLooks(o, kEnemyRed, 1);
          }};
}

engine::Template bar() {
  return {"Bar", [](Object& o) {
            engine::Runtime& rt = o.runtime();
            o.setTag(tags::kEnemy);
            boxArea(o, {4.4f, 3.2f, 1.2f}, {0, 4.4f, 0}, true);
            models::box(rt, o, {0, 4.4f, 0}, {4.6f, 1.6f, 1}, Color::rgb(250, 200, 40), "Beam");
            models::box(rt, o, {-2.2f, 2.4f, 0}, {0.4f, 4.8f, 0.4f}, Color::rgb(90, 90, 100), "PostL");
            models::box(rt, o, {2.2f, 2.4f, 0}, {0.4f, 4.8f, 0.4f}, Color::rgb(90, 90, 100), "PostR");
          }};
}

engine::Template boss() {
  return {"Boss", [](Object& o) {
            o.setTag(tags::kEnemy);
            boxArea(o, {5, 9, 3}, {0, 4.5f, 0}, true);
            armEnemy(o);
            enemyLooks(o, kBossPurple, 1.5f);
            // Wide enough to cover every lane whichever lane the boss stands in.
            zone(o, tags::kEnemyBoss, {0, 0, -70}, {2 * kRoadWidth, 20, 100});
          }};
}

engine::Template car() {
  return {
      "Car", [](Object& o) {
        engine::Runtime& rt = o.runtime();
        o.setTag(tags::kCars);
        // Turned to drive down the road towards the runner.
        o.transform().setRotation(engine::Quat::euler(0, 180, 0));
        auto& body = o.add<engine::Rigidbody>();
        body.isKinematic = true;
        boxArea(o, {3.8f, 3.6f, 7}, {0, 1.8f, 0}, true);
        const Color paint = Color::rgb(255, 120, 40);
        models::box(rt, o, {0, 1.4f, 0}, {3.6f, 1.8f, 7}, paint, "Chassis");
        models::box(rt, o, {0, 3, -0.5f}, {3.2f, 1.4f, 3.6f}, Color::rgb(170, 220, 250), "Cabin");
        for (float x : {-1.8f, 1.8f}) {
          for (float z : {-2.3f, 2.3f}) {
            auto& wheel = models::cylinder(rt, o, {x, 0.7f, z}, 0.7f, 0.6f, Color::rgb(30, 30, 30), "Wheel");
            wheel.transform().localRotation = engine::Quat::euler(0, 0, 90);
          }
        }
        // The plough in front of the car sweeps away the enemies in its lane.
        Object& sweeper = rt.createObject("Sweeper", &o);
        sweeper.setTag(tags::kDestroyCar);
        sweeper.transform().localPosition = {0, 0, 4};
        boxArea(sweeper, {3.6f, 4, 1}, {0, 2, 0}, true);
      }};
}

engine::Template wall() {
  return {"Wall", [](Object& o) {
            engine::Runtime& rt = o.runtime();
            o.setTag(tags::kWalls);
            boxArea(o, {kRoadWidth, 12, 2}, {0, 6, 0}, false);
            for (int row = 0; row < 4; ++row) {
              const Color brick = row % 2 ? Color::rgb(190, 80, 60) : Color::rgb(170, 65, 50);
              models::box(rt, o, {0, 1.5f + row * 3.0f, 0}, {kRoadWidth, 2.9f, 2}, brick, "Bricks");
            }
            zone(o, tags::kEnemyWall, {0, 0, -26}, {kRoadWidth, 20, 50});
          }};
}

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
            models::box(rt, o, {-0.6f, 0, 0}, {0.9f, 1.8f, 0.9f}, green, "BootL");
            models::box(rt, o, {-0.6f, -0.7f, 0.5f}, {0.9f, 0.5f, 1.6f}, green, "ToeL");
            models::box(rt, o, {0.6f, 0, 0}, {0.9f, 1.8f, 0.9f}, green, "BootR");
            models::box(rt, o, {0.6f, -0.7f, 0.5f}, {0.9f, 0.5f, 1.6f}, green, "ToeR");
          }};
}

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
            models::box(rt, o, {-0.9f, 0, 0}, {0.7f, 2.2f, 0.7f}, red, "PoleL");
            models::box(rt, o, {0.9f, 0, 0}, {0.7f, 2.2f, 0.7f}, red, "PoleR");
            models::box(rt, o, {0, -1.1f, 0}, {2.5f, 0.7f, 0.7f}, red, "Yoke");
            models::box(rt, o, {-0.9f, 1.3f, 0}, {0.7f, 0.5f, 0.7f}, Color::rgb(230, 230, 235), "TipL");
            models::box(rt, o, {0.9f, 1.3f, 0}, {0.7f, 0.5f, 0.7f}, Color::rgb(230, 230, 235), "TipR");
          }};
}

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
            for (int i = 0; i < 6; ++i) {
              const float a = static_cast<float>(i) * 1.047f;
              models::ball(rt, o, {std::cos(a) * 2.5f, 3 + std::sin(a * 2) * 1.5f, std::sin(a) * 2.5f}, 1.4f,
                           kBalloonBlue, "Drop");
            }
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
        for (int i = 0; i < 8; ++i) {
          const float a = static_cast<float>(i) * 0.785f;
          models::ball(rt, o, {std::cos(a) * 4, 3, std::sin(a) * 4}, 1.0f, Color::rgb(255, 215, 60), "Spark");
        }
      }};
}

}  // namespace splashrun::templates
