// Identity and liveness shared by scene objects and components, and the reference that reads
// empty once its target is destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

struct Liveness {
  std::atomic<bool> alive{true};
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::uint64_t InstanceId() const { return id_; }
  const std::shared_ptr<Liveness>& liveness() const { return life_; }

 private:
  std::uint64_t id_;
  std::shared_ptr<Liveness> life_;
};

// A non-owning reference to a scene object, a component or a transform. It reads as empty once
// the engine has freed its target (at the end of the frame in which it was destroyed).
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : target_(target), life_(target ? target->liveness() : nullptr) {}
  template <typename U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return life_ && life_->alive.load(std::memory_order_acquire) ? target_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void Reset() {
    target_ = nullptr;
    life_.reset();
  }

 private:
  T* target_ = nullptr;
  std::shared_ptr<const Liveness> life_;
};

}  // namespace platform
