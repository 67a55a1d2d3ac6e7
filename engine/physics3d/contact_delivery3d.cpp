/*
 * Turns one contact event into callbacks for both sides, a first and then b. A trigger event
 * passes just the other collider, while a solid contact fills the shared Collision3D anew for each
 * side, so that velocity and normals are seen from the receiver.
 */
#include "engine/physics3d/contact_delivery3d.h"

#include "engine/object.h"
#include "engine/physics3d/rigidbody.h"

namespace engine {

namespace {

template <class Call>
void sendTo(Object& target, Call&& call) {
  // By index: a callback may add components to the object.
  for (std::size_t i = 0; i < target.components().size(); ++i) {
    Component* component = target.components()[i].get();
    // Tested right before the call, so a component that an earlier callback disabled is skipped.
    if (component->isActiveAndEnabled()) call(*component);
  }
}

// To the receiver's object and, when another, to its body's object.
template <class Call>
void sendToSide(const ContactSide& receiver, Call&& call) {
  Object& own = receiver.collider.object();
  sendTo(own, call);
  // Without the comparison, components would be called twice when collider and body share an
  // object.
  if (receiver.body && &receiver.body->object() != &own) sendTo(receiver.body->object(), call);
}

void deliverTrigger(ContactEvent3D::Phase phase, const ContactSide& receiver, Collider3D& other) {
  sendToSide(receiver, [&](Component& c) {
    if (phase == ContactEvent3D::Phase::Enter) c.onTriggerEnter(other);
    if (phase == ContactEvent3D::Phase::Exit) c.onTriggerExit(other);
  });
}

void deliverCollision(const ContactEvent3D& event, std::span<const ContactPoint> points,
                      const ContactSide& receiver, const ContactSide& other, bool receiverIsA,
                      Collision3D& collision) {
  collision.collider = &other.collider;
  collision.otherCollider = &receiver.collider;
  collision.rigidbody = other.body;
  const Vec3 own = receiverIsA ? event.velocityA : event.velocityB;
  const Vec3 theirs = receiverIsA ? event.velocityB : event.velocityA;
  // With A moving at 5 along x and B at rest, A receives -5 and B receives 5.
  collision.relativeVelocity = theirs - own;
  // The scratch object is refilled for the next side, so a callback must copy what it wants to
  // keep.
  collision.contacts.clear();
  for (const ContactPoint& p : points) {
    // Stored normals point towards a, so they are flipped when b receives.
    collision.contacts.push_back({p.point, receiverIsA ? p.normal : -p.normal, p.separation});
  }
  sendToSide(receiver, [&](Component& c) {
    switch (event.phase) {
      case ContactEvent3D::Phase::Enter:
        c.onCollisionEnter(collision);
        break;
      case ContactEvent3D::Phase::Stay:
        c.onCollisionStay(collision);
        break;
      case ContactEvent3D::Phase::Exit:
        c.onCollisionExit(collision);
        break;
    }
  });
}

}  // namespace

void deliver(const ContactEvent3D& event, std::span<const ContactPoint> points, const ContactSide& a,
             const ContactSide& b, Collision3D& scratch) {
  if (event.trigger) {
    deliverTrigger(event.phase, a, b.collider);
    deliverTrigger(event.phase, b, a.collider);
  } else {
    deliverCollision(event, points, a, b, true, scratch);
    deliverCollision(event, points, b, a, false, scratch);
  }
}

}  // namespace engine
