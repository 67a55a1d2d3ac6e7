/*
 * Runs a Box2D world in step with the engine's objects. Colliders and bodies register a
 * heap-allocated entry, and each step compares those entries with the components, pushes the
 * differences into Box2D, simulates, writes the moved bodies back to their transforms and then
 * delivers the contact events. The Box2D listener only queues events, during a step or when a
 * fixture is removed between steps, so component callbacks run once the simulation is over.
 * Entries are linked by raw pointers from components, Box2D user data and a lookup map, so removal
 * has to clear those links before the entry is freed.
 */
#include "engine/physics2d/physics2d.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/contact_delivery.h"
#include "engine/physics2d/entries.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/physics2d/shapes.h"
#include "engine/runtime.h"

namespace engine {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

// The runtime's statics hold this slot, which gives each runtime its own physics world.
struct WorldSlot {
  std::unique_ptr<Physics2D> world;
};

b2BodyType toBox2D(BodyType type) {
  switch (type) {
    case BodyType::Dynamic:
      return b2_dynamicBody;
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Static:
      break;
  }
  return b2_staticBody;
}

// Relies on rebuild() storing a Collider2D pointer in the user data of each fixture it creates.
Collider2D* colliderOf(b2Fixture* fixture) {
  return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

}  // namespace

struct Physics2D::World final : b2ContactListener {
  struct PairKey {
    Id first, second;
    bool operator==(const PairKey&) const = default;
  };

  explicit World(Runtime& rt) : runtime(rt), world({0, -9.81f}) {
    world.SetContactListener(this);
    world.SetAllowSleeping(false);
  }

  Runtime& runtime;
  b2World world;
  // Held by unique_ptr so that an entry keeps its address while the vector grows; bodyOnObject,
  // the component and the Box2D body all point to it.
  std::vector<std::unique_ptr<BodyEntry>> bodies;
  // The body on each object that has one, for the walk up from a collider every step.
  std::unordered_map<const Object*, BodyEntry*> bodyOnObject;
  std::vector<std::unique_ptr<ColliderEntry>> colliders;
  std::vector<ContactEvent> events;
  // Contacts that began in the current step: they report enter, not stay.
  std::vector<const b2Contact*> begunThisStep;
  // Pairs that lost their contact only because a fixture was rebuilt: if they touch again
  // in the next step the contact goes on, otherwise it has ended.
  std::vector<PairKey> suspended;
  // True only while rebuild() destroys the old fixture; it tells EndContact to suspend the pair,
  // not report an exit.
  bool rebuilding = false;
  bool stepping = false;
  // The key pushColliders() has just described. rebuild() takes its input from here, so it must
  // run before another collider is described.
  ShapeKey scratchKey;

  // Orders the two ids so that a pair compares equal whichever fixture Box2D names first: indices
  // 7 and 3 give {3, 7}, and so do 3 and 7. Equal indices are ordered by generation.
  static PairKey pairOf(b2Contact& contact) {
    Id a = colliderOf(contact.GetFixtureA())->id();
    Id b = colliderOf(contact.GetFixtureB())->id();
    if (b.index < a.index || (b.index == a.index && b.generation < a.generation)) std::swap(a, b);
    return {a, b};
  }

  static ContactEvent snapshot(b2Contact& contact, ContactEvent::Phase phase) {
    b2Fixture* fa = contact.GetFixtureA();
    b2Fixture* fb = contact.GetFixtureB();
    ContactEvent event{
        phase, fa->IsSensor() || fb->IsSensor(), colliderOf(fa)->id(), colliderOf(fb)->id(), {}, {}, {}, {}};
    const b2Vec2 va = fa->GetBody()->GetLinearVelocity();
    const b2Vec2 vb = fb->GetBody()->GetLinearVelocity();
    event.velocityA = {va.x, va.y};
    event.velocityB = {vb.x, vb.y};
    // Box2D computes no manifold for sensors, so there would be no normal or points to read; an
    // exit is reported without them as well.
    if (!event.trigger && phase != ContactEvent::Phase::Exit) {
      b2WorldManifold manifold;
      contact.GetWorldManifold(&manifold);
      event.normal = {manifold.normal.x, manifold.normal.y};
      for (int i = 0; i < contact.GetManifold()->pointCount; ++i) {
        event.points.push_back({manifold.points[i].x, manifold.points[i].y});
      }
    }
    return event;
  }

  void BeginContact(b2Contact* contact) override {
    // A suspended pair that touches again simply goes on: no enter is queued, and as the contact
    // is not put in begunThisStep, collectStays() reports a stay for it in the same step if it is
    // solid.
    if (auto it = std::find(suspended.begin(), suspended.end(), pairOf(*contact)); it != suspended.end()) {
      suspended.erase(it);
      return;
    }
    if (stepping) begunThisStep.push_back(contact);
    events.push_back(snapshot(*contact, ContactEvent::Phase::Enter));
  }

  void EndContact(b2Contact* contact) override {
    if (rebuilding) {
      suspended.push_back(pairOf(*contact));
      return;
    }
    events.push_back(snapshot(*contact, ContactEvent::Phase::Exit));
  }

  // The body of the object or of its nearest ancestor with one, as attachedRigidbody() finds it.
  BodyEntry* bodyAbove(const Object& object) const {
    for (const Object* o = &object; o; o = o->parent()) {
      if (auto it = bodyOnObject.find(o); it != bodyOnObject.end()) return it->second;
    }
    return nullptr;
  }

  // --- Before the step ---------------------------------------------------------------

  void pushBodies() {
    for (auto& entry : bodies) {
      Rigidbody2D& rb = *entry->rigidbody;
      b2Body& body = *entry->body;
      const b2BodyType type = toBox2D(rb.bodyType);
      if (body.GetType() != type) {
        body.SetType(type);
        // SetType makes Box2D recompute the mass from the shapes, so the component's mass has to
        // be applied again.
        entry->massDirty = true;
      }
      body.SetGravityScale(rb.gravityScale);
      body.SetLinearDamping(rb.linearDamping);
      body.SetAngularDamping(rb.angularDamping);
      if (body.IsFixedRotation() != rb.freezeRotation) body.SetFixedRotation(rb.freezeRotation);
      if (rb.mass != entry->appliedMass) entry->massDirty = true;

      const Transform& t = rb.transform();
      const Vec2 position = t.position().xy();
      const float angle = t.angleZ();
      // Exact comparison works because readBack() stores the pose as the transform returns it, so
      // the simulation's own movement does not look like a move by code. SetTransform teleports
      // the body and leaves its velocity as it was.
      if (position != entry->syncedPosition || angle != entry->syncedAngle) {
        body.SetTransform({position.x, position.y}, angle * kDegToRad);
        entry->syncedPosition = position;
        entry->syncedAngle = angle;
      }
    }
  }

  void destroyFixture(ColliderEntry& entry) {
    if (!entry.fixture) return;
    // Box2D ends the fixture's touching contacts inside this call, so EndContact runs before it
    // returns.
    entry.fixture->GetBody()->DestroyFixture(entry.fixture);
    entry.fixture = nullptr;
  }

  void rebuild(ColliderEntry& entry) {
    rebuilding = true;
    destroyFixture(entry);
    rebuilding = false;
    // Stored even when no shape can be made, so the warning below appears once per change and not
    // in every step.
    entry.key = scratchKey;
    FixtureShape shape;
    if (!makeShape(entry.key, shape)) {
      runtime.log().warning("Collider on \"" + entry.collider->object().name() + "\" has no usable shape (" +
                            unusableShapeReason(entry.key) + "); it touches nothing.");
      return;
    }
    b2FixtureDef def;
    def.shape = shape.shape;
    def.isSensor = entry.key.trigger;
    def.friction = entry.key.friction;
    def.restitution = entry.key.bounciness;
    // Any positive density would do for a body with a positive mass: applyMasses() uses the shapes
    // only for proportions and scales the result.
    def.density = 1;
    def.userData.pointer = reinterpret_cast<uintptr_t>(entry.collider);
    entry.fixture = entry.key.host->CreateFixture(&def);
  }

  b2Body& staticHostOf(ColliderEntry& entry, const Pose2D& world) {
    if (!entry.staticHost) {
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position = {world.position.x, world.position.y};
      def.angle = world.angle;
      entry.staticHost = this->world.CreateBody(&def);
    }
    b2Body& host = *entry.staticHost;
    const b2Transform& now = host.GetTransform();
    if (now.p.x != world.position.x || now.p.y != world.position.y || host.GetAngle() != world.angle) {
      host.SetTransform({world.position.x, world.position.y}, world.angle);
    }
    return host;
  }

  // Call this only after destroyFixture(): destroying the body frees its fixtures too and would
  // leave entry.fixture dangling.
  void releaseStaticHost(ColliderEntry& entry) {
    if (!entry.staticHost) return;
    world.DestroyBody(entry.staticHost);
    entry.staticHost = nullptr;
  }

  void pushColliders() {
    for (auto& entry : colliders) {
      Collider2D& collider = *entry->collider;
      b2Body* host;
      Pose2D frame;
      if (BodyEntry* body = bodyAbove(collider.object())) {
        const Rigidbody2D* rb = body->rigidbody;
        host = body->body;
        const Object& bodyObject = rb->object();
        // Box2D bodies have no scale, so the body object's scale goes into the collider's frame.
        // Its position and turn stay out, as the Box2D body already carries them.
        frame =
            scaleOnly(poseBelow(bodyObject, nullptr).scale).then(poseBelow(collider.object(), &bodyObject));
      } else {
        const Pose2D world = poseBelow(collider.object(), nullptr);
        // Position and turn go to the host and only the scale into the frame, so moving a static
        // collider leaves its key unchanged and keeps the fixture, while scaling it causes a
        // rebuild.
        host = &staticHostOf(*entry, {world.position, world.angle, {1, 1}});
        frame = scaleOnly(world.scale);
      }
      describeShape(collider, host, frame, scratchKey);
      // An unchanged key keeps the fixture, and with it the contacts Box2D tracks for it.
      if (scratchKey == entry->key) continue;
      if (host != entry->staticHost) {
        // Moved onto a body: the static stand-in goes after the fixture left it.
        rebuild(*entry);
        releaseStaticHost(*entry);
      } else {
        rebuild(*entry);
      }
      markMassDirty(host);
    }
  }

  void markMassDirty(b2Body* host) {
    // Static hosts are created without user data, so they give null here and are skipped.
    if (auto* entry = reinterpret_cast<BodyEntry*>(host->GetUserData().pointer)) entry->massDirty = true;
  }

  // Box2D gives a body the mass of its shapes; the component's mass is the one that counts.
  void applyMasses() {
    for (auto& entry : bodies) {
      if (!entry->massDirty) continue;
      entry->massDirty = false;
      b2Body& body = *entry->body;
      const float mass = entry->rigidbody->mass;
      entry->appliedMass = mass;
      // A body skipped for its type is marked dirty again by pushBodies() when it becomes dynamic.
      // With a mass of zero or less, Box2D's current mass stays.
      if (body.GetType() != b2_dynamicBody || mass <= 0) continue;
      body.ResetMassData();
      b2MassData data;
      body.GetMassData(&data);
      const bool hasShapes = body.GetFixtureList() != nullptr && data.mass > 0;
      // For a fixed shape the inertia grows in proportion to the mass: if the shapes weigh 4 and
      // the component says 10, it is multiplied by 2.5. Without shapes there is nothing to scale,
      // so a mass of 2 gets 0.25.
      data.I = hasShapes ? data.I * (mass / data.mass) : mass * 0.125f;
      if (!hasShapes) data.center = {0, 0};
      data.mass = mass;
      body.SetMassData(&data);
    }
  }

  // --- After the step ----------------------------------------------------------------

  void readBack() {
    for (auto& entry : bodies) {
      b2Body& body = *entry->body;
      if (body.GetType() == b2_staticBody) continue;
      const b2Vec2 p = body.GetPosition();
      const float angle = body.GetAngle() * kRadToDeg;
      const bool moved = p.x != entry->syncedPosition.x || p.y != entry->syncedPosition.y;
      // Box2D's angle keeps counting past a full turn, so whole turns are taken out before
      // comparing: 370 against a synced 10 differs by 360, whose remainder is 0, and the transform
      // is left alone.
      const bool turned = std::fabs(angle - entry->syncedAngle) > 1e-4f &&
                          std::fabs(std::remainder(angle - entry->syncedAngle, 360.0f)) > 1e-4f;
      if (!moved && !turned) continue;
      Transform& t = entry->rigidbody->transform();
      if (moved) t.setPosition({p.x, p.y, t.position().z});
      if (turned) t.setAngleZ(angle);
      // Read back from the transform, not copied from the body: rounding on the way through would
      // otherwise look like a move by code in the next step.
      entry->syncedPosition = t.position().xy();
      entry->syncedAngle = t.angleZ();
    }
  }

  void collectStays() {
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
      // The contact list also holds pairs whose bounding boxes merely overlap, hence the
      // IsTouching test. Triggers get no stay events.
      if (!c->IsTouching() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
      if (std::find(begunThisStep.begin(), begunThisStep.end(), c) != begunThisStep.end()) continue;
      events.push_back(snapshot(*c, ContactEvent::Phase::Stay));
    }
    begunThisStep.clear();
    // Pairs cut by a rebuild that did not touch again have ended.
    for (const PairKey& pair : suspended) {
      // Starts as a trigger exit and becomes a collision exit only if both colliders still exist
      // and neither is a trigger. If one is gone the flag does not matter, as dispatch() drops the
      // event.
      events.push_back({ContactEvent::Phase::Exit, true, pair.first, pair.second, {}, {}, {}, {}});
      if (auto* a = resolve(pair.first); a && !a->isTrigger) {
        if (auto* b = resolve(pair.second); b && !b->isTrigger) events.back().trigger = false;
      }
    }
    suspended.clear();
  }

  Collider2D* resolve(Id id) const { return dynamic_cast<Collider2D*>(runtime.componentAt(id)); }

  void dispatch() {
    // By index: callbacks that disable colliders add exits, handed out in this pass too.
    for (std::size_t i = 0; i < events.size(); ++i) {
      // Copied, because a callback can append to events and reallocate the vector under a
      // reference.
      const ContactEvent event = events[i];
      Collider2D* a = resolve(event.a);
      Collider2D* b = resolve(event.b);
      // When one side is gone there is nothing to name as the other side.
      if (!a || !b) continue;
      deliver(event, *a, *b);
    }
    events.clear();
  }
};

Physics2D& Physics2D::of(Runtime& runtime) {
  auto& slot = runtime.statics<WorldSlot>();
  if (!slot.world) slot.world = std::make_unique<Physics2D>(runtime);
  return *slot.world;
}

Physics2D::Physics2D(Runtime& runtime) : world_(std::make_unique<World>(runtime)) {
  runtime.addPhysics(this);
}

Physics2D::~Physics2D() {
  world_->runtime.removePhysics(this);
}

Vec2 Physics2D::gravity() const {
  const b2Vec2 g = world_->world.GetGravity();
  return {g.x, g.y};
}

void Physics2D::setGravity(Vec2 gravity) {
  world_->world.SetGravity({gravity.x, gravity.y});
}

// The order matters. Fixtures are rebuilt before masses are applied, since adding or removing one
// makes Box2D recompute the body's mass. Transforms are read back before dispatch, so callbacks
// see the poses this step produced.
void Physics2D::step(double seconds) {
  World& w = *world_;
  w.pushBodies();
  w.pushColliders();
  w.applyMasses();
  w.stepping = true;
  w.world.Step(static_cast<float>(seconds), kVelocityIterations, kPositionIterations);
  w.stepping = false;
  w.readBack();
  w.collectStays();
  w.dispatch();
}

// Only records the collider; a second call does nothing. The entry's empty key cannot match a
// described one, so the next step's pushColliders() builds the fixture.
void Physics2D::addCollider(Collider2D& collider) {
  if (collider.entry_) return;
  auto entry = std::make_unique<ColliderEntry>();
  entry->collider = &collider;
  collider.entry_ = entry.get();
  world_->colliders.push_back(std::move(entry));
}

void Physics2D::removeCollider(Collider2D& collider) {
  ColliderEntry* entry = collider.entry_;
  if (!entry) return;
  World& w = *world_;
  // Has to come first, as the body is reached through the fixture that the next call destroys.
  // That call also queues exits for touching pairs, which are handed out by the running dispatch
  // or the next step's.
  if (entry->fixture) w.markMassDirty(entry->fixture->GetBody());
  w.destroyFixture(*entry);
  w.releaseStaticHost(*entry);
  collider.entry_ = nullptr;
  std::erase_if(w.colliders, [entry](const auto& e) { return e.get() == entry; });
}

void Physics2D::addBody(Rigidbody2D& rigidbody) {
  if (rigidbody.entry_) return;
  World& w = *world_;
  auto entry = std::make_unique<BodyEntry>();
  const Transform& t = rigidbody.transform();
  entry->rigidbody = &rigidbody;
  // Starting from the current pose keeps the first pushBodies() from treating it as a move.
  entry->syncedPosition = t.position().xy();
  entry->syncedAngle = t.angleZ();
  b2BodyDef def;
  def.type = toBox2D(rigidbody.bodyType);
  def.position = {entry->syncedPosition.x, entry->syncedPosition.y};
  def.angle = entry->syncedAngle * kDegToRad;
  def.gravityScale = rigidbody.gravityScale;
  def.linearDamping = rigidbody.linearDamping;
  def.angularDamping = rigidbody.angularDamping;
  def.fixedRotation = rigidbody.freezeRotation;
  def.allowSleep = false;
  def.bullet = false;
  // A velocity set before the Box2D body existed is handed over once, at creation.
  if (rigidbody.hasPendingVelocity_) {
    def.linearVelocity = {rigidbody.pendingVelocity_.x, rigidbody.pendingVelocity_.y};
    rigidbody.hasPendingVelocity_ = false;
  }
  def.userData.pointer = reinterpret_cast<uintptr_t>(entry.get());
  entry->body = w.world.CreateBody(&def);
  rigidbody.entry_ = entry.get();
  w.bodyOnObject[&rigidbody.object()] = entry.get();
  w.bodies.push_back(std::move(entry));
}

void Physics2D::removeBody(Rigidbody2D& rigidbody) {
  BodyEntry* entry = rigidbody.entry_;
  if (!entry) return;
  World& w = *world_;
  // Its colliders lose their fixtures now and find a new host before the next step.
  for (auto& collider : w.colliders) {
    if (collider->fixture && collider->fixture->GetBody() == entry->body) {
      w.destroyFixture(*collider);
      // An empty key forces a rebuild. Box2D may reuse the freed body's address for a new one, and
      // the old key could then match with no fixture behind it.
      collider->key = ShapeKey{};
    }
  }
  w.world.DestroyBody(entry->body);
  rigidbody.entry_ = nullptr;
  // Erased only if the map still points to this entry, so that a later body on the same object
  // keeps its place.
  if (auto it = w.bodyOnObject.find(&rigidbody.object()); it != w.bodyOnObject.end() && it->second == entry) {
    w.bodyOnObject.erase(it);
  }
  std::erase_if(w.bodies, [entry](const auto& e) { return e.get() == entry; });
}

}  // namespace engine
