#pragma once
// Per-user directories of the program. Implemented per platform.

#include <filesystem>
#include <string>
#include <vector>

#include "lib/result.h"

namespace quorble {

struct AppDirs {
  std::filesystem::path data;  // roaming application data + identifier
  std::filesystem::path logs;  // local application data + identifier + "logs"
  [[nodiscard]] std::filesystem::path models() const { return data / "local-models"; }
};

namespace platform {

AppDirs app_dirs();
std::filesystem::path executable_dir();
// The program's own arguments, read without help from main().
std::vector<std::string> command_line();
// Runs `job` on a new thread with the given stack size and waits for it.
Result<Unit> run_on_thread_with_stack(std::size_t stack_bytes, void (*job)(void*), void* context);

}  // namespace platform
}  // namespace quorble
