#pragma once
// Owners for Windows handles, and the conversions every Windows backend
// needs: UTF-8 to and from UTF-16, and the system's text for an error code.

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

namespace quorble::platform {

// A kernel handle closed with CloseHandle. Both "no handle" values
// (null and INVALID_HANDLE_VALUE) count as empty.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  UniqueHandle(UniqueHandle const&) = delete;
  UniqueHandle& operator=(UniqueHandle const&) = delete;
  ~UniqueHandle() { reset(); }

  [[nodiscard]] HANDLE get() const { return handle_; }
  [[nodiscard]] bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  explicit operator bool() const { return valid(); }
  HANDLE release() { return std::exchange(handle_, nullptr); }
  void reset(HANDLE handle = nullptr) {
    if (valid()) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

std::wstring widen(std::string_view utf8);
// Adds `arg` to a command line, quoted so that the started program's C
// runtime (CommandLineToArgvW rules) reads back exactly this argument.
void append_quoted_argument(std::wstring& line, std::wstring const& arg);
std::string narrow(std::wstring_view utf16);

// The system's message for `code` (a GetLastError value; WinHTTP's own
// codes too), without the trailing line break.
std::string win_error_text(DWORD code);
inline std::string last_error_text() { return win_error_text(::GetLastError()); }

}  // namespace quorble::platform
