#include "engine/physics3d/physics3d.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "engine/physics3d/collider3d.h"
#include "engine/physics3d/contact_delivery3d.h"
#include "engine/physics3d/entries.h"
#include "engine/physics3d/rigidbody.h"
#include "engine/physics3d/shapes3d.h"
#include "engine/runtime.h"

namespace engine {

namespace {

// Solid shapes closer than this count as touching (Bullet keeps contact points a little
// before the shapes meet); trigger zones need a real overlap.
constexpr float kSolidTouchDistance = 0.01f;
constexpr float kTriggerTouchDistance = 0;

// Broadphase filters. Bullet pairs static shapes only with dynamic bodies by default; here
// both kinds of body meet everything, so code-moved bodies and triggers on them report
// against static shapes too. Static shapes never meet each other.
constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kEverything = btBroadphaseProxy::AllFilter;
constexpr int kAllButStatic = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;

struct WorldSlot {
  std::unique_ptr<Physics3D> world;
};

// One side of a touching pair: the collider, and when it joined the world.
struct PairSide {
  Id id;
  std::uint64_t joined = 0;
};

// Pairs are named and ordered by when their colliders joined the world, never by their ids:
// an id reuses a freed slot, so its order follows everything the runtime made and removed
// before (the menus, earlier rounds), while the order of joining is the scene's own. Events of
// one step go out in this order, so a round plays the same however the runtime got to it.
struct PairKey {
  PairSide a, b;
  bool operator==(const PairKey& o) const { return a.joined == o.a.joined && b.joined == o.b.joined; }
  bool operator<(const PairKey& o) const {
    return a.joined != o.a.joined ? a.joined < o.a.joined : b.joined < o.b.joined;
  }
};

float clampUnit(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

btVector3 freeAxes(AxisLock lock) {
  return {lock.x ? 0.0f : 1.0f, lock.y ? 0.0f : 1.0f, lock.z ? 0.0f : 1.0f};
}

}  // namespace

struct Physics3D::World {
  // A pair touching after a step, with the contact it had then.
  struct Touch {
    PairKey key;
    bool trigger = false;
    Vec3 velocityA, velocityB;
    std::size_t firstPoint = 0, pointCount = 0;
  };
  struct PairState {
    PairKey key;
    bool trigger = false;
  };

  // Bullet's own parts. They keep the history of what was in them (the numbers given to their
  // proxies, the order of their pairs and objects), and that history changes how a step solves
  // its contacts.
  struct Bullet {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  };

  explicit World(Runtime& rt) : runtime(rt) { bullet->world.setGravity({0, -9.81f, 0}); }

  ~World() {
    for (auto& entry : colliders) {
      if (entry->own) bullet->world.removeCollisionObject(entry->own.get());
    }
    for (auto& entry : bodies) bullet->world.removeRigidBody(entry->body.get());
  }

  // A world left empty (its scene unloaded) starts afresh before anything joins it again, so a
  // scene plays the same as in a fresh runtime, whatever scenes and rounds were played before.
  void startAfreshIfEmpty() {
    if (!colliders.empty() || !bodies.empty() || !used) return;
    const btVector3 gravity = bullet->world.getGravity();
    bullet = std::make_unique<Bullet>();
    bullet->world.setGravity(gravity);
    retired.clear();
    retiredCompounds.clear();
    touching.clear();
    used = false;
  }

  Runtime& runtime;
  std::unique_ptr<Bullet> bullet = std::make_unique<Bullet>();
  // Something joined since the world was made or last started afresh.
  bool used = false;
  btEmptyShape emptyShape;

  std::vector<std::unique_ptr<BodyEntry3D>> bodies;
  // The body on each object that has one, for the walk up from a collider every step.
  std::unordered_map<const Object*, BodyEntry3D*> bodyOnObject;
  std::vector<std::unique_ptr<ColliderEntry3D>> colliders;
  // Colliders that joined the world so far: the next one's `joined`.
  std::uint64_t joinings = 0;
  // Shapes replaced or left behind this step, kept until no Bullet object refers to them.
  std::vector<std::unique_ptr<btCollisionShape>> retired;
  std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;

  // Pairs touching after the last step, sorted by key.
  std::vector<PairState> touching;
  std::vector<Touch> found;
  std::vector<PairState> nextTouching;
  std::vector<ContactPoint> points;
  std::vector<ContactEvent3D> events;
  // Exits of colliders that left the world since the last hand-out.
  std::vector<ContactEvent3D> leftEvents;
  Collision3D scratch;

  // The body of the object or of its nearest ancestor with one, as attachedRigidbody() finds it.
  BodyEntry3D* bodyAbove(const Object& object) const {
    for (const Object* o = &object; o; o = o->parent()) {
      if (auto it = bodyOnObject.find(o); it != bodyOnObject.end()) return it->second;
    }
    return nullptr;
  }

  // --- Before the step ---------------------------------------------------------------

  void pushBodies() {
    for (auto& entry : bodies) {
      Rigidbody& rb = *entry->rigidbody;
      btRigidBody& body = *entry->body;
      if (rb.isKinematic != entry->kinematic) {
        entry->kinematic = rb.isKinematic;
        entry->shapeDirty = true;  // filed again under its new kind
        entry->massDirty = true;
      }
      if (rb.mass != entry->appliedMass) entry->massDirty = true;
      const bool gravityOff = (body.getFlags() & BT_DISABLE_WORLD_GRAVITY) != 0;
      if (gravityOff == rb.useGravity) {
        body.setFlags(rb.useGravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                    : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(rb.useGravity ? bullet->world.getGravity() : btVector3(0, 0, 0));
      }
      body.setDamping(clampUnit(rb.drag), clampUnit(rb.angularDrag));
      body.setLinearFactor(freeAxes(rb.freezePosition));
      body.setAngularFactor(freeAxes(rb.freezeRotation));

      const Transform& t = rb.transform();
      const Vec3 position = t.position();
      const Quat rotation = t.rotation();
      if (position != entry->syncedPosition || rotation != entry->syncedRotation) {
        const btTransform pose = toBullet(position, rotation);
        body.setWorldTransform(pose);
        if (!entry->kinematic) body.setInterpolationWorldTransform(pose);
        entry->syncedPosition = position;
        entry->syncedRotation = rotation;
      }
    }
  }

  // After the shapes: a body filed again keeps its speed, but reads it only now.
  void noteVelocities() {
    for (auto& entry : bodies) entry->velocityBeforeStep = fromBullet(entry->body->getLinearVelocity());
  }

  void detachFromBody(ColliderEntry3D& entry) {
    if (!entry.inBodyShape) return;
    BodyEntry3D& body = *entry.body;
    std::erase(body.solids, &entry);
    body.shapeDirty = true;
    entry.inBodyShape = false;
  }

  void removeOwn(ColliderEntry3D& entry) {
    if (!entry.own) return;
    bullet->world.removeCollisionObject(entry.own.get());
    entry.own.reset();
  }

  // Files the collider's own collision object under its current kind.
  void placeOwn(ColliderEntry3D& entry, bool shapeChanged, const Frame3D& pose) {
    const bool onBody = entry.body != nullptr;
    const bool trigger = entry.collider->isTrigger;
    int flags = onBody ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    btCollisionObject* own = entry.own.get();
    const bool refile =
        !own || shapeChanged || entry.ownOnBody != onBody || own->getCollisionFlags() != flags;
    if (refile) {
      removeOwn(entry);
      if (!entry.shape) return;
      entry.own = std::make_unique<btCollisionObject>();
      own = entry.own.get();
      own->setCollisionShape(entry.shape.get());
      own->setCollisionFlags(flags);
      own->setUserIndex(static_cast<int>(ObjectRole::Collider));
      own->setUserPointer(&entry);
      own->setWorldTransform(toBullet(pose.position, pose.rotation));
      entry.ownOnBody = onBody;
      bullet->world.addCollisionObject(own, onBody ? kKinematicGroup : kStaticGroup,
                                       onBody ? kEverything : kAllButStatic);
      own->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      const btTransform& now = own->getWorldTransform();
      const btTransform wanted = toBullet(pose.position, pose.rotation);
      if (!(now == wanted)) own->setWorldTransform(wanted);
    }
    own->setFriction(entry.collider->friction);
    own->setRestitution(entry.collider->bounciness);
  }

  void pushColliders() {
    for (auto& owned : colliders) {
      ColliderEntry3D& entry = *owned;
      const Collider3D& collider = *entry.collider;
      BodyEntry3D* body = bodyAbove(collider.object());
      const ShapeKey3D key = describeShape(collider);
      const bool shapeChanged = key != entry.key;
      if (shapeChanged) {
        if (entry.shape) retired.push_back(std::move(entry.shape));
        entry.key = key;
        entry.shape = makeShape(key);
        if (!entry.shape) {
          runtime.log().warning("Collider on \"" + collider.object().name() +
                                "\" has no volume; it touches nothing.");
        }
      }
      if (body && !collider.isTrigger && entry.shape) {
        removeOwn(entry);
        if (!entry.inBodyShape || entry.body != body) {
          if (entry.inBodyShape) detachFromBody(entry);
          entry.body = body;
          entry.inBodyShape = true;
          body->solids.push_back(&entry);
          body->shapeDirty = true;
        }
        const Frame3D frame = frameBelow(collider, body->rigidbody->object());
        if (frame != entry.frame || shapeChanged) {
          entry.frame = frame;
          body->shapeDirty = true;
        }
      } else {
        detachFromBody(entry);
        entry.body = body;
        placeOwn(entry, shapeChanged, worldFrame(collider));
      }
    }
  }

  void refile(BodyEntry3D& entry) {
    btRigidBody& body = *entry.body;
    if (body.isInWorld()) bullet->world.removeRigidBody(&body);
    btCollisionShape* shape = &emptyShape;
    std::unique_ptr<btCompoundShape> compound;
    if (entry.solids.size() == 1 && entry.solids.front()->frame.isIdentity()) {
      shape = entry.solids.front()->shape.get();
    } else if (!entry.solids.empty()) {
      compound = std::make_unique<btCompoundShape>(false, static_cast<int>(entry.solids.size()));
      for (ColliderEntry3D* solid : entry.solids) {
        compound->addChildShape(toBullet(solid->frame.position, solid->frame.rotation), solid->shape.get());
      }
      shape = compound.get();
    }
    body.setCollisionShape(shape);
    if (entry.compound) retiredCompounds.push_back(std::move(entry.compound));
    entry.compound = std::move(compound);
    if (!entry.solids.empty()) {
      const Collider3D& first = *entry.solids.front()->collider;
      body.setFriction(first.friction);
      body.setRestitution(first.bounciness);
    }
    applyMass(entry);
    bullet->world.addRigidBody(&body, entry.kinematic ? kKinematicGroup : kDynamicGroup, kEverything);
    body.forceActivationState(DISABLE_DEACTIVATION);
    entry.shapeDirty = false;
  }

  // Bullet takes a kinematic body as one of no mass that code moves; a dynamic body gets the
  // component's mass and the turning inertia of its shapes.
  void applyMass(BodyEntry3D& entry) {
    btRigidBody& body = *entry.body;
    const float mass = entry.rigidbody->mass > 0 ? entry.rigidbody->mass : 1e-3f;
    entry.appliedMass = entry.rigidbody->mass;
    entry.massDirty = false;
    int flags = body.getCollisionFlags();
    if (entry.kinematic) {
      body.setMassProps(0, {0, 0, 0});
      body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setLinearVelocity({0, 0, 0});
      body.setAngularVelocity({0, 0, 0});
    } else {
      btVector3 inertia(0, 0, 0);
      if (entry.solids.empty()) {
        // No shapes yet: a ball of half a unit turns like this.
        inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
      } else {
        body.getCollisionShape()->calculateLocalInertia(mass, inertia);
      }
      body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setMassProps(mass, inertia);
    }
    body.updateInertiaTensor();
    if (!entry.kinematic && entry.rigidbody->useGravity) body.setGravity(bullet->world.getGravity());
  }

  void pushShapes() {
    // A new mass, like a new shape, needs the body out of the world for Bullet to file it right.
    for (auto& entry : bodies) {
      if (entry->shapeDirty || entry->massDirty) refile(*entry);
    }
    retired.clear();
    retiredCompounds.clear();
  }

  // --- After the step ----------------------------------------------------------------

  void readBack() {
    for (auto& entry : bodies) {
      if (entry->kinematic) continue;
      const btTransform& pose = entry->body->getWorldTransform();
      const Vec3 position = fromBullet(pose.getOrigin());
      const Quat rotation = fromBullet(pose.getRotation());
      if (position == entry->syncedPosition && rotation == entry->syncedRotation) continue;
      Transform& t = entry->rigidbody->transform();
      t.setPosition(position);
      t.setRotation(rotation);
      // What the transform holds now, so that only code moves count as moves.
      entry->syncedPosition = t.position();
      entry->syncedRotation = t.rotation();
    }
  }

  ColliderEntry3D* colliderOf(const btCollisionObject* object, int childIndex) const {
    if (object->getUserIndex() == static_cast<int>(ObjectRole::Collider)) {
      return static_cast<ColliderEntry3D*>(object->getUserPointer());
    }
    const auto* body = static_cast<const BodyEntry3D*>(object->getUserPointer());
    if (!body || body->solids.empty()) return nullptr;
    if (!body->compound) return body->solids.front();
    if (childIndex < 0 || childIndex >= static_cast<int>(body->solids.size())) return nullptr;
    return body->solids[static_cast<std::size_t>(childIndex)];
  }

  static Vec3 velocityOf(const ColliderEntry3D& entry) {
    return entry.body ? entry.body->velocityBeforeStep : Vec3{};
  }

  void collectTouches() {
    found.clear();
    points.clear();
    const int manifolds = bullet->dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
      const btPersistentManifold& manifold = *bullet->dispatcher.getManifoldByIndexInternal(m);
      const int count = manifold.getNumContacts();
      const btCollisionObject* first = manifold.getBody0();
      const btCollisionObject* second = manifold.getBody1();
      ColliderEntry3D* lastA = nullptr;
      ColliderEntry3D* lastB = nullptr;
      for (int p = 0; p < count; ++p) {
        const btManifoldPoint& point = manifold.getContactPoint(p);
        ColliderEntry3D* a = colliderOf(first, point.m_index0);
        ColliderEntry3D* b = colliderOf(second, point.m_index1);
        if (!a || !b || a == b) continue;
        const bool trigger = a->collider->isTrigger || b->collider->isTrigger;
        if (point.getDistance() > (trigger ? kTriggerTouchDistance : kSolidTouchDistance)) continue;
        // Only pairs with a body report, and a body does not touch itself.
        if (!a->body && !b->body) continue;
        if (a->body == b->body) continue;
        Vec3 normal = fromBullet(point.m_normalWorldOnB);  // from b towards a
        const Vec3 at =
            (fromBullet(point.getPositionWorldOnA()) + fromBullet(point.getPositionWorldOnB())) * 0.5f;
        const float separation = point.getDistance();
        if (a != lastA || b != lastB) {
          lastA = a;
          lastB = b;
          Touch touch;
          touch.trigger = trigger;
          touch.key = {{a->collider->id(), a->joined}, {b->collider->id(), b->joined}};
          touch.velocityA = velocityOf(*a);
          touch.velocityB = velocityOf(*b);
          if (touch.key.b.joined < touch.key.a.joined) {
            std::swap(touch.key.a, touch.key.b);
            std::swap(touch.velocityA, touch.velocityB);
          }
          touch.firstPoint = points.size();
          found.push_back(touch);
        }
        Touch& touch = found.back();
        if (touch.key.a.id != a->collider->id()) normal = -normal;
        points.push_back({at, normal, separation});
        ++touch.pointCount;
      }
    }
    std::sort(found.begin(), found.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
  }

  // Compares the pairs touching now with those of the last step: new pairs enter, lasting
  // solid pairs stay, pairs no longer found exit.
  void compareTouches() {
    events = std::move(leftEvents);
    leftEvents.clear();
    nextTouching.clear();
    std::size_t old = 0;
    auto exitOld = [&](const PairState& state) {
      ContactEvent3D exit;
      exit.phase = ContactEvent3D::Phase::Exit;
      exit.trigger = state.trigger;
      exit.a = state.key.a.id;
      exit.b = state.key.b.id;
      events.push_back(exit);
    };
    for (std::size_t i = 0; i < found.size(); ++i) {
      const Touch& touch = found[i];
      if (i > 0 && found[i - 1].key == touch.key) continue;  // the same pair through two manifolds
      while (old < touching.size() && touching[old].key < touch.key) exitOld(touching[old++]);
      const bool lasting = old < touching.size() && touching[old].key == touch.key;
      if (lasting) ++old;
      nextTouching.push_back({touch.key, touch.trigger});
      if (lasting && touch.trigger) continue;
      ContactEvent3D event;
      event.phase = lasting ? ContactEvent3D::Phase::Stay : ContactEvent3D::Phase::Enter;
      event.trigger = touch.trigger;
      event.a = touch.key.a.id;
      event.b = touch.key.b.id;
      event.velocityA = touch.velocityA;
      event.velocityB = touch.velocityB;
      event.firstPoint = touch.firstPoint;
      event.pointCount = touch.pointCount;
      events.push_back(event);
    }
    while (old < touching.size()) exitOld(touching[old++]);
    std::swap(touching, nextTouching);
  }

  // The id names the collider it was taken from, or nothing once that is gone.
  Collider3D* resolve(Id id) const { return static_cast<Collider3D*>(runtime.componentAt(id)); }

  void dispatch() {
    // By index: callbacks that disable colliders add exits, handed out in this pass too.
    for (std::size_t i = 0; i < events.size(); ++i) {
      const ContactEvent3D event = events[i];
      Collider3D* a = resolve(event.a);
      Collider3D* b = resolve(event.b);
      // When one side is gone there is nothing to name as the other side; a pair that a
      // callback ended has had its exit.
      if (!a || !b) continue;
      if (event.phase != ContactEvent3D::Phase::Exit && (!inWorld(*a) || !inWorld(*b))) continue;
      const std::span<const ContactPoint> span(points.data() + event.firstPoint, event.pointCount);
      deliver(event, span, {*a, bodyOf(*a)}, {*b, bodyOf(*b)}, scratch);
      if (!leftEvents.empty()) {
        events.insert(events.end(), leftEvents.begin(), leftEvents.end());
        leftEvents.clear();
      }
    }
    events.clear();
  }

  // The pairs of a collider leaving the world end now; their exits go out with the next
  // hand-out (or the one under way).
  void endPairsOf(Id id) {
    std::erase_if(touching, [&](const PairState& state) {
      if (state.key.a.id != id && state.key.b.id != id) return false;
      ContactEvent3D exit;
      exit.phase = ContactEvent3D::Phase::Exit;
      exit.trigger = state.trigger;
      exit.a = state.key.a.id;
      exit.b = state.key.b.id;
      leftEvents.push_back(exit);
      return true;
    });
  }
};

Physics3D& Physics3D::of(Runtime& runtime) {
  auto& slot = runtime.statics<WorldSlot>();
  if (!slot.world) slot.world = std::make_unique<Physics3D>(runtime);
  return *slot.world;
}

Physics3D::Physics3D(Runtime& runtime) : world_(std::make_unique<World>(runtime)) {
  runtime.addPhysics(this);
}

Physics3D::~Physics3D() {
  world_->runtime.removePhysics(this);
}

Vec3 Physics3D::gravity() const {
  return fromBullet(world_->bullet->world.getGravity());
}

void Physics3D::setGravity(Vec3 gravity) {
  world_->bullet->world.setGravity(toBullet(gravity));
}

void Physics3D::step(double seconds) {
  World& w = *world_;
  w.pushBodies();
  w.pushColliders();
  w.pushShapes();
  w.noteVelocities();
  const auto step = static_cast<btScalar>(seconds);
  w.bullet->world.stepSimulation(step, 0, step);
  w.readBack();
  w.collectTouches();
  w.compareTouches();
  w.dispatch();
}

bool Physics3D::inWorld(const Collider3D& collider) {
  return collider.entry_ != nullptr;
}

Rigidbody* Physics3D::bodyOf(const Collider3D& collider) {
  if (!collider.entry_) return collider.attachedRigidbody();
  const BodyEntry3D* body = collider.entry_->body;
  return body ? body->rigidbody : nullptr;
}

void Physics3D::addCollider(Collider3D& collider) {
  if (collider.entry_) return;
  world_->startAfreshIfEmpty();
  world_->used = true;
  auto entry = std::make_unique<ColliderEntry3D>();
  entry->collider = &collider;
  entry->joined = ++world_->joinings;
  collider.entry_ = entry.get();
  world_->colliders.push_back(std::move(entry));
}

void Physics3D::removeCollider(Collider3D& collider) {
  ColliderEntry3D* entry = collider.entry_;
  if (!entry) return;
  World& w = *world_;
  w.endPairsOf(collider.id());
  w.detachFromBody(*entry);
  w.removeOwn(*entry);
  // The body may still hold the shape until its next rebuild.
  if (entry->shape) w.retired.push_back(std::move(entry->shape));
  collider.entry_ = nullptr;
  std::erase_if(w.colliders, [entry](const auto& e) { return e.get() == entry; });
}

void Physics3D::addBody(Rigidbody& rigidbody) {
  if (rigidbody.entry_) return;
  World& w = *world_;
  w.startAfreshIfEmpty();
  w.used = true;
  auto entry = std::make_unique<BodyEntry3D>();
  const Transform& t = rigidbody.transform();
  entry->rigidbody = &rigidbody;
  entry->syncedPosition = t.position();
  entry->syncedRotation = t.rotation();
  entry->kinematic = rigidbody.isKinematic;
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &w.emptyShape);
  info.m_startWorldTransform = toBullet(entry->syncedPosition, entry->syncedRotation);
  entry->body = std::make_unique<btRigidBody>(info);
  entry->body->setUserIndex(static_cast<int>(ObjectRole::Body));
  entry->body->setUserPointer(entry.get());
  rigidbody.entry_ = entry.get();
  w.bodyOnObject[&rigidbody.object()] = entry.get();
  // In the world at once with its mass, so that forces and velocities given right after take.
  w.refile(*entry);
  if (rigidbody.hasPendingVelocity_) {
    entry->body->setLinearVelocity(toBullet(rigidbody.pendingVelocity_));
    rigidbody.hasPendingVelocity_ = false;
  }
  entry->shapeDirty = true;
  w.bodies.push_back(std::move(entry));
}

void Physics3D::takeKind(Rigidbody& rigidbody) {
  BodyEntry3D* entry = rigidbody.entry_;
  if (!entry || entry->kinematic == rigidbody.isKinematic) return;
  entry->kinematic = rigidbody.isKinematic;
  world_->refile(*entry);
}

void Physics3D::removeBody(Rigidbody& rigidbody) {
  BodyEntry3D* entry = rigidbody.entry_;
  if (!entry) return;
  World& w = *world_;
  // Its colliders stand on their own from the next step (or join a body above).
  for (auto& collider : w.colliders) {
    if (collider->body != entry) continue;
    collider->inBodyShape = false;
    collider->body = nullptr;
    w.removeOwn(*collider);
  }
  w.bullet->world.removeRigidBody(entry->body.get());
  if (entry->compound) w.retiredCompounds.push_back(std::move(entry->compound));
  rigidbody.entry_ = nullptr;
  if (auto it = w.bodyOnObject.find(&rigidbody.object()); it != w.bodyOnObject.end() && it->second == entry) {
    w.bodyOnObject.erase(it);
  }
  std::erase_if(w.bodies, [entry](const auto& e) { return e.get() == entry; });
}

}  // namespace engine
