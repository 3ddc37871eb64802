#pragma once
// Owning handles for the C objects the window shell holds: a GObjectPtr owns
// one reference of a GObject; CHandle owns any other C pointer with its free
// function.

#include <glib-object.h>

#include <memory>
#include <utility>

namespace quorble::shell::gtk {

template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  GObjectPtr(GObjectPtr const& other) : ptr_(other.ptr_) {
    if (ptr_ != nullptr) g_object_ref(ptr_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~GObjectPtr() {
    if (ptr_ != nullptr) g_object_unref(ptr_);
  }

  // Takes over a reference the caller already owns ("transfer full").
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  // Adds a reference to an object owned elsewhere ("transfer none").
  static GObjectPtr ref(T* object) {
    if (object != nullptr) g_object_ref(object);
    return GObjectPtr(object);
  }
  // Claims a floating reference (a fresh widget) or adds one.
  static GObjectPtr ref_sink(T* object) {
    if (object != nullptr) g_object_ref_sink(object);
    return GObjectPtr(object);
  }

  [[nodiscard]] T* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  explicit GObjectPtr(T* object) : ptr_(object) {}
  T* ptr_ = nullptr;
};

template <auto Free>
struct CFree {
  template <class T>
  void operator()(T* p) const {
    if (p != nullptr) Free(p);
  }
};

template <class T, auto Free>
using CHandle = std::unique_ptr<T, CFree<Free>>;

using GCharPtr = CHandle<gchar, g_free>;
using GErrorPtr = CHandle<GError, g_error_free>;

}  // namespace quorble::shell::gtk
