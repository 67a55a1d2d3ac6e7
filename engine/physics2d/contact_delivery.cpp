/*
 * Turns one queued contact event into callbacks for both colliders, first for a and then for b.
 * Each side gets the data from its own viewpoint, then passes it to its object's components and to
 * those of its body's object.
 */
#include "engine/physics2d/contact_delivery.h"

#include "engine/object.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"

namespace engine {

namespace {

template <class Call>
void sendTo(Object& target, Call&& call) {
  // By index: a callback may add components to the object.
  for (std::size_t i = 0; i < target.components().size(); ++i) {
    // Fetched anew each round because an added component can move the vector's storage. Activity
    // is also asked now, so a component disabled by an earlier callback is passed over.
    Component* component = target.components()[i].get();
    if (component->isActiveAndEnabled()) call(*component);
  }
}

// To the receiver's object and, when another, to its body's object.
template <class Call>
void sendToSide(Collider2D& receiver, Call&& call) {
  Object& own = receiver.object();
  sendTo(own, call);
  // A body on the collider's own object is skipped, or its components would be called twice.
  if (Rigidbody2D* rb = receiver.attachedRigidbody(); rb && &rb->object() != &own) sendTo(rb->object(), call);
}

void deliverTrigger(ContactEvent::Phase phase, Collider2D& receiver, Collider2D& other) {
  sendToSide(receiver, [&](Component& c) {
    if (phase == ContactEvent::Phase::Enter) c.onTriggerEnter2D(other);
    if (phase == ContactEvent::Phase::Exit) c.onTriggerExit2D(other);
  });
}

void deliverCollision(const ContactEvent& event, Collider2D& receiver, Collider2D& other, bool receiverIsA) {
  Collision2D collision;
  collision.collider = &other;
  collision.otherCollider = &receiver;
  collision.rigidbody = other.attachedRigidbody();
  // With A moving at (3, 0) and B at (1, 0), A is told (-2, 0) and B is told (2, 0).
  const Vec2 own = receiverIsA ? event.velocityA : event.velocityB;
  const Vec2 theirs = receiverIsA ? event.velocityB : event.velocityA;
  collision.relativeVelocity = theirs - own;
  // The event's normal runs from a to b; a must see it coming from b, so it is turned round for a.
  const Vec2 normal = receiverIsA ? -event.normal : event.normal;
  for (Vec2 point : event.points) collision.contacts.push_back({point, normal});
  sendToSide(receiver, [&](Component& c) {
    switch (event.phase) {
      case ContactEvent::Phase::Enter:
        c.onCollisionEnter2D(collision);
        break;
      case ContactEvent::Phase::Stay:
        c.onCollisionStay2D(collision);
        break;
      case ContactEvent::Phase::Exit:
        c.onCollisionExit2D(collision);
        break;
    }
  });
}

}  // namespace

void deliver(const ContactEvent& event, Collider2D& a, Collider2D& b) {
  if (event.trigger) {
    deliverTrigger(event.phase, a, b);
    deliverTrigger(event.phase, b, a);
  } else {
    deliverCollision(event, a, b, true);
    deliverCollision(event, b, a, false);
  }
}

}  // namespace engine
