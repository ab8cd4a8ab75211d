// Intrusive reference counting: an object that dies with the last pointer to it.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace vorn {

/// Base of everything that a `Ptr` can hold. Create such objects with `new`.
class ref_counted {
 public:
  ref_counted(const ref_counted&) = delete;
  ref_counted& operator=(const ref_counted&) = delete;

  /// How many `Ptr`s hold this object.
  std::uint32_t use_count() const noexcept { return count_.load(std::memory_order_acquire); }

 protected:
  ref_counted() = default;
  virtual ~ref_counted() = default;

 private:
  template <class>
  friend class Ptr;

  void retain() const noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
  void release() const noexcept {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

  mutable std::atomic<std::uint32_t> count_{0};
};

/// A counting pointer to a `ref_counted` object, or null.
template <class T>
class Ptr {
 public:
  Ptr() noexcept = default;
  /// Becomes one of the owners of `target`, which may be null.
  Ptr(T* target) noexcept : target_(target) {
    if (target_) base()->retain();
  }
  Ptr(const Ptr& other) noexcept : Ptr(other.target_) {}
  Ptr(Ptr&& other) noexcept : target_(std::exchange(other.target_, nullptr)) {}
  ~Ptr() {
    if (target_) base()->release();
  }

  /// Takes the new target before it lets go of the old one, which may own it.
  Ptr& operator=(Ptr other) noexcept {
    std::swap(target_, other.target_);
    return *this;
  }

  /// The object, or null.
  T* get() const noexcept { return target_; }
  T* operator->() const noexcept { return target_; }
  T& operator*() const noexcept { return *target_; }
  /// Whether there is an object.
  explicit operator bool() const noexcept { return target_ != nullptr; }

 private:
  const ref_counted* base() const noexcept { return target_; }

  T* target_ = nullptr;
};

}  // namespace vorn
