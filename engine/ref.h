#pragma once

#include <cstdint>
#include <type_traits>

namespace engine {

class Runtime;
class Object;
class Component;

// Slot index plus generation. Generation 0 never names a live thing, so a default id is null.
struct Id {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  bool operator==(const Id&) const = default;
};

// Resolves ids of the runtime's pools; defined with the runtime.
Object* resolveObject(const Runtime* runtime, Id id);
Component* resolveComponent(const Runtime* runtime, Id id);
// Reports an empty Ref being dereferenced (in the runtime's log when it has one) and aborts:
// there is nothing safe to hand back.
[[noreturn]] void emptyRefDereferenced(Runtime* runtime);

// A generation-checked handle to an object or a component. It reads as empty once its
// target has been destroyed (by destroy or with its scene), so holders never dangle.
// A Ref must not outlive the runtime that made its target.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) {
      runtime_ = &target->runtime();
      id_ = target->id();
    }
  }
  Ref(T& target) : Ref(&target) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    static_assert(std::is_base_of_v<Object, T> || std::is_base_of_v<Component, T>,
                  "Ref holds objects or components");
    if (!runtime_) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>) {
      return static_cast<T*>(resolveComponent(runtime_, id_));
    } else {
      return static_cast<T*>(resolveObject(runtime_, id_));
    }
  }
  // Dereferencing an empty Ref is a broken contract; test it with `if (ref)` or get() first.
  T* operator->() const { return &**this; }
  T& operator*() const {
    T* target = get();
    if (!target) [[unlikely]]
      emptyRefDereferenced(runtime_);
    return *target;
  }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() { *this = Ref(); }

 private:
  Runtime* runtime_ = nullptr;
  Id id_;
};

}  // namespace engine
