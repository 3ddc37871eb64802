/*
 * Creates a fresh directory in the system temporary directory and removes it recursively on
 * destruction, ignoring errors; copying is deleted so one object owns each directory.
 */
#pragma once
// A directory of a test's own, removed with everything in it afterwards.

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

namespace quorble::test {

class TempDir {
 public:
  TempDir() {
    // Counts across all instances, so a second TempDir in the same process gets the next number.
    static std::atomic<unsigned> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            ("quorble-win-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(TempDir const&) = delete;
  TempDir& operator=(TempDir const&) = delete;
  [[nodiscard]] std::filesystem::path const& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace quorble::test
