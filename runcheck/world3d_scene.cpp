/*
 * Builds a road scene that keeps itself going once the runtime starts its components. The builder
 * places the camera, the sun, the world bend and the fixed scenery, then adds two components: one
 * chains tweens on the bend without end, the other keeps dropping short-lived physics bodies onto
 * the road. Both draw from the runtime's one random generator, so adding or reordering draws in
 * either changes what the other gets. Of the fixed scenery only the road has a collider; the rest
 * is just drawn.
 */
#include "runcheck/world3d_scene.h"

#include <array>
#include <string>

#include "engine/object.h"
#include "engine/physics3d/collider3d.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/curved_world.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime.h"
#include "engine/tween.h"

namespace runcheck {

namespace {

using engine::Color;
using engine::Mesh;
using engine::Object;
using engine::Vec2;
using engine::Vec3;

constexpr float kLaneWidth = 5;
// 3 * 5 + 2 = 17, so the road reaches from x -8.5 to 8.5, with one unit to spare outside each
// outer lane.
constexpr float kRoadWidth = 3 * kLaneWidth + 2;
constexpr float kRoadLength = 800;
// The road runs from z -20 to 780, so it begins behind the camera, which stands at z -14.
constexpr float kRoadStart = -20;
// Grass from the road's edge to the houses behind it.
constexpr float kVergeWidth = 24;

// The meshes of the scene, made once and shared by every object that draws one.
struct Meshes {
  std::shared_ptr<const Mesh> cube = Mesh::box();
  std::shared_ptr<const Mesh> ball = Mesh::sphere(0.5f, 12, 8);
  std::shared_ptr<const Mesh> capsule = Mesh::capsule(0.5f, 2, 12, 3);
  std::shared_ptr<const Mesh> trunk = Mesh::cylinder(0.5f, 2, 8);
  std::shared_ptr<const Mesh> crown = Mesh::sphere(0.5f, 9, 6);
  std::shared_ptr<const Mesh> road = Mesh::plane({kRoadWidth, kRoadLength}, 3, 80);
  std::shared_ptr<const Mesh> verge = Mesh::plane({kVergeWidth, kRoadLength}, 2, 40);
  std::shared_ptr<const Mesh> dash = Mesh::plane({0.35f, 4}, 1, 1);
};

// Makes an object that is drawn but collides with nothing; a caller that wants a body adds the
// collider itself. The position is relative to `parent` when one is given.
Object& solid(engine::Runtime& rt, const std::string& name, std::shared_ptr<const Mesh> mesh, Color color,
              Vec3 at, Vec3 scale = {1, 1, 1}, Object* parent = nullptr) {
  Object& o = rt.createObject(name, parent);
  o.transform().localPosition = at;
  o.transform().localScale = scale;
  auto& renderer = o.add<engine::MeshRenderer>();
  renderer.mesh = std::move(mesh);
  renderer.color = color;
  return o;
}

// Swings the bend to a new target across the range the runner game uses every few seconds,
// each time to the other side, easing in and out.
class BendSwing : public engine::Component {
 public:
  // Must be set before start() runs, since the tween reads and writes through it without a check.
  engine::CurvedWorld* world = nullptr;
  double period = 6;

  void start() override { swing(); }

 private:
  void swing() {
    engine::Random& random = runtime().random();
    // The sign flips before it is used, so the first target is negative on both axes: x from -0.25
    // to -0.12, y from -0.4 to -0.15. When a tween ends it calls swing() again, which starts the
    // next from wherever the bend then stands.
    side_ = -side_;
    const Vec2 target{side_ * random.range(0.12f, 0.25f), side_ * random.range(0.15f, 0.4f)};
    engine::tweenTo(
        *this, [this] { return world->bend; }, [this](Vec2 v) { world->bend = v; }, target, period,
        engine::Ease::InOutSine, [this] { swing(); });
  }
  float side_ = 1;
};

// Drops a solid onto the road now and then, and takes it away a while later.
class Dropper : public engine::Component {
 public:
  std::shared_ptr<const Meshes> meshes;
  // One drop each 0.25 seconds with a lifetime of 14 keeps about 56 solids alive. Just before the
  // opening 36 expire the number peaks at about 92, which is the load to weigh when changing
  // either value.
  double every = 0.25;
  double lifetime = 14;

  // The opening 36 hang at twelve heights from 6 to 33.5, three at each.
  void start() override {
    // The first ones already in the air, so that the first frames have plenty to show.
    for (int i = 0; i < 36; ++i) drop(6 + static_cast<float>(i % 12) * 2.5f);
    invokeRepeating(
        "Drop", [this] { drop(22); }, every, every);
  }

 private:
  void drop(float height) {
    static constexpr std::array<Color, 6> kColours = {Color::rgb(231, 76, 60),  Color::rgb(241, 196, 15),
                                                      Color::rgb(46, 204, 113), Color::rgb(52, 152, 219),
                                                      Color::rgb(155, 89, 182), Color::rgb(230, 126, 34)};
    engine::Random& random = runtime().random();
    // The upper bound of a whole-number range is left out, as the colour index below relies on
    // too, so this picks -1, 0 or 1 and a lane centre of -5, 0 or 5. With the offset of up to 1.5,
    // x stays within 6.5 of the middle, and even the widest crate, 2.6 across, starts over the
    // road.
    const float lane = static_cast<float>(random.range(-1, 2)) * kLaneWidth;
    const Vec3 at{lane + random.range(-1.5f, 1.5f), height, random.range(6.0f, 90.0f)};
    const Color colour =
        kColours[static_cast<std::size_t>(random.range(0, static_cast<int>(kColours.size())))];
    const int kind = random.range(0, 3);
    Object* o = nullptr;
    if (kind == 0) {
      const float size = random.range(1.2f, 2.6f);
      o = &solid(runtime(), "Crate", meshes->cube, colour, at, {size, size, size});
      o->add<engine::BoxCollider>();
    } else if (kind == 1) {
      const float size = random.range(1.2f, 2.4f);
      o = &solid(runtime(), "Ball", meshes->ball, colour, at, {size, size, size});
      o->add<engine::SphereCollider>().bounciness = 0.4f;
    } else {
      o = &solid(runtime(), "Capsule", meshes->capsule, colour, at, {1.1f, 1.1f, 1.1f});
      o->add<engine::CapsuleCollider>();
      // The random tilt keeps capsules from all landing upright.
      o->transform().localRotation =
          engine::Quat::euler(random.range(0.0f, 90.0f), random.range(0.0f, 180.0f), 0);
    }
    auto& body = o->add<engine::Rigidbody>();
    body.mass = 2;
    body.setVelocity({0, -4, 0});
    // The removal is booked at once, so no list of dropped solids has to be kept.
    runtime().destroy(*o, lifetime);
  }
};

void buildRoad(engine::Runtime& rt, const Meshes& meshes) {
  // Planes are placed by their centre: -20 + 400 = 380.
  const float middle = kRoadStart + kRoadLength / 2;
  Object& road = solid(rt, "Road", meshes.road, Color::rgb(70, 74, 84), {0, 0, middle});
  // The road's body is a slab under its surface, a little wider than the road.
  auto& slab = road.add<engine::BoxCollider>();
  // The extra 40 is 20 on each side, so the slab ends at x 28.5 and carries solids that roll onto
  // the verge, which has no collider of its own.
  slab.size = {kRoadWidth + 40, 2, kRoadLength};
  // Two units thick and centred at -1, the slab has its top at y 0, level with the drawn road.
  slab.center = {0, -1, 0};
  for (float side : {-1.0f, 1.0f}) {
    solid(rt, "Verge", meshes.verge, Color::rgb(96, 160, 82),
          {side * (kRoadWidth / 2 + kVergeWidth / 2), -0.05f, middle});
    // Lane lines between the three lanes.
    for (float z = kRoadStart + 4; z < kRoadStart + kRoadLength; z += 12) {
      // Raised by 0.02 so the dash does not lie in the road's own plane and flicker against it. At
      // x 2.5 on either side it falls midway between lane centres 0 and 5; dashes 4 long every 12
      // leave gaps of 8.
      solid(rt, "Lane", meshes.dash, Color::rgb(236, 236, 236), {side * kLaneWidth / 2, 0.02f, z});
    }
    // Trees and houses along both sides.
    for (float z = kRoadStart + 10; z < kRoadStart + kRoadLength; z += 26) {
      const float x = side * (kRoadWidth / 2 + 6);
      solid(rt, "Trunk", meshes.trunk, Color::rgb(121, 85, 61), {x, 1.5f, z}, {0.8f, 1.5f, 0.8f});
      solid(rt, "Crown", meshes.crown, Color::rgb(60, 140, 70), {x, 5, z}, {4.5f, 4.5f, 4.5f});
      // The height depends only on z, so facing houses match and every run looks the same. fmod
      // keeps the sign of z: the first row, at z -10, gives 6 - 3.7 = 2.3, and the next, at 16,
      // gives 11.92.
      const float houseHeight = 6 + std::fmod(z * 0.37f, 7.0f);
      solid(rt, "House", meshes.cube, Color::rgb(214, 196, 170),
            {side * (kRoadWidth / 2 + 16), houseHeight / 2, z + 13}, {9, houseHeight, 10});
      // The slab rests on the house top and overhangs the walls by half a unit all round.
      solid(rt, "Roof", meshes.cube, Color::rgb(178, 72, 60),
            {side * (kRoadWidth / 2 + 16), houseHeight + 0.5f, z + 13}, {10, 1, 11});
    }
  }
}

}  // namespace

void buildWorld3DScene(engine::Runtime& runtime) {
  // Shared because the dropper goes on making solids from these meshes after this function
  // returns.
  auto meshes = std::make_shared<const Meshes>();

  Object& cameraObject = runtime.createObject("Main Camera");
  cameraObject.transform().localPosition = {0, 7, -14};
  cameraObject.transform().localRotation = engine::Quat::euler(9, 0, 0);
  auto& camera = cameraObject.add<engine::Camera>();
  camera.orthographic = false;
  camera.fieldOfView = 60;
  camera.nearClip = 0.3f;
  // Sight ends near z 586, short of the road's end at 780, so that end stays out of view.
  camera.farClip = 600;
  camera.backgroundColor = Color::rgb(158, 206, 236);

  Object& sun = runtime.createObject("Sun");
  sun.transform().localRotation = engine::Quat::euler(50, -30, 0);
  sun.add<engine::DirectionalLight>();

  Object& world = runtime.createObject("Curved World");
  auto& curved = world.add<engine::CurvedWorld>();
  // The first swing starts from this bend.
  curved.bend = {-0.2f, 0.3f};
  world.add<BendSwing>().world = &curved;

  buildRoad(runtime, *meshes);
  runtime.createObject("Dropper").add<Dropper>().meshes = meshes;
}

}  // namespace runcheck
