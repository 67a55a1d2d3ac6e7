#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ref.h"
#include "engine/routine.h"

namespace engine {

class Object;
class Runtime;
struct Transform;
struct Collision2D;
class Collider2D;
struct Collision3D;
class Collider3D;

// Base of every game component. The runtime calls the overridable steps below only
// while the component is enabled and its object is active in the hierarchy.
class Component {
 public:
  Component() = default;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  // A copy of this component's settings, not yet on any object (see copyObject); null when
  // the class cannot be copied. Copies keep their Refs' targets.
  virtual std::unique_ptr<Component> clone() const { return nullptr; }

  // Lifecycle, called by the runtime.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDestroy() {}

  // Contacts, handed out after the physics step that found them. The other side may
  // already be marked for destruction; hold it through a Ref when keeping it.
  virtual void onCollisionEnter2D(const Collision2D&) {}
  virtual void onCollisionStay2D(const Collision2D&) {}
  virtual void onCollisionExit2D(const Collision2D&) {}
  virtual void onTriggerEnter2D(Collider2D&) {}
  virtual void onTriggerExit2D(Collider2D&) {}
  virtual void onCollisionEnter(const Collision3D&) {}
  virtual void onCollisionStay(const Collision3D&) {}
  virtual void onCollisionExit(const Collision3D&) {}
  virtual void onTriggerEnter(Collider3D&) {}
  virtual void onTriggerExit(Collider3D&) {}

  Object& object() const { return *object_; }
  Transform& transform() const;
  Runtime& runtime() const { return *runtime_; }
  Id id() const { return id_; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and not marked for destruction.
  bool isActiveAndEnabled() const;
  bool markedForDestruction() const { return destroyed_; }

  // Waiting routines of this component (they stop when it is destroyed or its object deactivated).
  RoutineHandle startRoutine(Routine routine);
  RoutineHandle startRoutine(std::string name, Routine routine);
  void stopRoutine(RoutineHandle handle);
  void stopRoutine(std::string_view name);
  void stopAllRoutines();

  // Named calls on the scaled clock. A delay of 0 runs in this frame's call pass.
  void invoke(std::string name, std::function<void()> call, double delay);
  void invokeRepeating(std::string name, std::function<void()> call, double delay, double period);
  void cancelInvoke(std::string_view name);
  void cancelInvoke();
  bool isInvoking(std::string_view name) const;

  // Shorthands for the object's components.
  template <class T>
  T* getComponent() const;

 protected:
  // For clone(): the fields of the derived class are copied; the copy belongs to no object.
  Component(const Component&) : Component() {}

 private:
  friend class Runtime;
  friend class Object;
  friend class LiveComponents;

  Object* object_ = nullptr;
  Runtime* runtime_ = nullptr;  // cached: the per-frame calls reach the clock without the object
  Id id_;
  std::size_t order_ = 0;  // position in the runtime's creation-ordered list
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // onEnable has run and onDisable has not
  bool destroyed_ = false;
};

}  // namespace engine
