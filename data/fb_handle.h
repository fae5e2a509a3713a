#pragma once

// Private to data/: the one move-only owner of a client handle. The client
// gives every kind of handle the same integer type, so the kind is told by
// the function that releases it.

#include <ibase.h>

#include <utility>

namespace vorlacim::fb {

// Owns one handle of the client (0: none) and releases it with `Release`
// when it goes out of scope or is replaced. Release never reports: a broken
// link leaves nothing more to do with the handle, so it is forgotten anyway.
template <void (*Release)(FB_API_HANDLE*) noexcept>
class Handle {
 public:
  Handle() = default;
  ~Handle() { Reset(); }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, FB_API_HANDLE{})) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, FB_API_HANDLE{});
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  // For the client's calls, which take the handle by address and may set it.
  FB_API_HANDLE* get() { return &handle_; }
  explicit operator bool() const { return handle_ != FB_API_HANDLE{}; }

  // The handle went with its attachment: the client freed it on detach, and
  // its number may already name another one.
  void Forget() noexcept { handle_ = FB_API_HANDLE{}; }

  void Reset() noexcept {
    if (handle_ == FB_API_HANDLE{}) return;
    Release(&handle_);
    handle_ = FB_API_HANDLE{};
  }

 private:
  FB_API_HANDLE handle_{};
};

}  // namespace vorlacim::fb
