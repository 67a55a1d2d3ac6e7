// 3D physics: the cost of one step with many bodies falling onto a ground box and piling up,
// through our layer (pushing code moves, reading poses back, tracking and handing out every
// contact) and through Bullet alone, set up alike: same shapes, same grid, sleeping off.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics3d/collider3d.h"
#include "engine/physics3d/physics3d.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/runtime.h"

namespace {

constexpr float kStep = 1.0f / 50.0f;
// Each measured run: the bodies fall for a second, land and pile up for five more.
constexpr int kStepsPerRun = 300;

// Where body i starts: a column of layers above the ground, 1.5 units apart.
btVector3 startOf(int i, int count) {
  const int side = 10;
  const int layer = i / (side * side);
  const int row = (i / side) % side;
  const int column = i % side;
  (void)count;
  return {(static_cast<float>(column) - 4.5f) * 1.5f, 2 + static_cast<float>(layer) * 1.5f,
          (static_cast<float>(row) - 4.5f) * 1.5f};
}

void reportSteps(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kStepsPerRun);
  state.counters["us_per_step"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kStepsPerRun),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_Physics3DStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::size_t contacts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine::RuntimeOptions options;
    options.echoLog = false;
    auto runtime = std::make_unique<engine::Runtime>(options);
    engine::Object& ground = runtime->createObject("Ground");
    ground.transform().localPosition = {0, -0.5f, 0};
    ground.add<engine::BoxCollider>().size = {100, 1, 100};
    struct Counter : engine::Component {
      std::size_t* seen = nullptr;
      void onCollisionStay(const engine::Collision3D&) override { ++*seen; }
    };
    ground.add<Counter>().seen = &contacts;
    for (int i = 0; i < count; ++i) {
      engine::Object& box = runtime->createObject("Box");
      const btVector3 at = startOf(i, count);
      box.transform().localPosition = {at.x(), at.y(), at.z()};
      box.add<engine::Rigidbody>();
      box.add<engine::BoxCollider>();
    }
    engine::Physics3D& physics = engine::Physics3D::of(*runtime);
    state.ResumeTiming();
    for (int s = 0; s < kStepsPerRun; ++s) physics.step(kStep);
    state.PauseTiming();
    runtime.reset();
    state.ResumeTiming();
  }
  reportSteps(state);
  state.counters["ground_stays_per_step"] =
      static_cast<double>(contacts) / static_cast<double>(state.iterations() * kStepsPerRun);
}
BENCHMARK(BM_Physics3DStep)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same world in Bullet alone, written as its own examples do.
struct RawWorld {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  btBoxShape groundShape{btVector3(50, 0.5f, 50)};
  btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  RawWorld(int count) {
    world.setGravity({0, -9.81f, 0});
    add(0, groundShape, {0, -0.5f, 0});
    for (int i = 0; i < count; ++i) add(1, boxShape, startOf(i, count));
  }
  ~RawWorld() {
    for (auto& body : bodies) world.removeRigidBody(body.get());
  }

  void add(float mass, btCollisionShape& shape, btVector3 at) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape.calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(bodies.back().get());
    if (mass > 0) bodies.back()->setActivationState(DISABLE_DEACTIVATION);
  }
};

void BM_BulletRawStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto raw = std::make_unique<RawWorld>(count);
    state.ResumeTiming();
    for (int s = 0; s < kStepsPerRun; ++s) raw->world.stepSimulation(kStep, 0, kStep);
    state.PauseTiming();
    raw.reset();
    state.ResumeTiming();
  }
  reportSteps(state);
}
BENCHMARK(BM_BulletRawStep)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
