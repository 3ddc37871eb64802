#pragma once
// The stand-in child program, built beside the test program, and what the
// tests do with it.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/program.h"
#include "platform/windows/win_handle.h"

namespace quorble::test {

// Keeps a hung test from hanging the run; nothing waited for takes more than
// a moment.
inline constexpr DWORD GiveUpAfterMs = 30000;

inline std::filesystem::path test_child() { return platform::executable_dir() / L"test_child.exe"; }

inline std::string utf8(std::filesystem::path const& path) {
  auto const text = path.u8string();
  return {text.begin(), text.end()};
}
inline std::filesystem::path from_utf8(std::string const& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string slurp(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes the stand-in record its arguments and input into `file` instead of
// running actions, for as long as the object lives.
class RecordInto {
 public:
  explicit RecordInto(std::filesystem::path const& file) {
    ::SetEnvironmentVariableW(L"QUORBLE_TEST_CHILD_RECORD", file.c_str());
  }
  ~RecordInto() { ::SetEnvironmentVariableW(L"QUORBLE_TEST_CHILD_RECORD", nullptr); }
  RecordInto(RecordInto const&) = delete;
  RecordInto& operator=(RecordInto const&) = delete;
};

// The grandchild's pid, once the stand-in has written it.
inline DWORD read_pid(std::filesystem::path const& file) {
  auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds{GiveUpAfterMs};
  DWORD pid = 0;
  while (pid == 0 && std::chrono::steady_clock::now() < deadline) {
    std::ifstream(file) >> pid;
    if (pid == 0) std::this_thread::sleep_for(std::chrono::milliseconds{10});
  }
  return pid;
}

// True once the process has ended (or is gone already).
inline bool ends(DWORD pid) {
  platform::UniqueHandle const process(::OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process) return true;
  return ::WaitForSingleObject(process.get(), GiveUpAfterMs) == WAIT_OBJECT_0;
}

}  // namespace quorble::test
