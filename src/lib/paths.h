#pragma once
// Per-user directories of the program. Implemented per platform.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace quorble {

// Paths meet the page's text as UTF-8 on every platform; a plain string
// would be read in the ANSI code page on Windows.
inline std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}
inline std::string path_to_utf8(std::filesystem::path const& path) {
  auto const text = path.u8string();
  return {text.begin(), text.end()};
}

struct AppDirs {
  std::filesystem::path data;  // roaming application data + identifier
  std::filesystem::path logs;  // local application data + identifier + "logs"
  [[nodiscard]] std::filesystem::path models() const { return data / "local-models"; }
};

namespace platform {

AppDirs app_dirs();
// Creates `dir`, and parents that are missing, for the user alone (0700 on
// Linux); an existing `dir` is narrowed to that. The data directory holds
// the web view's storage with the sign-in tokens.
Result<Unit> make_private_dir(std::filesystem::path const& dir);
std::filesystem::path executable_dir();
// The program's own arguments, read without help from main().
std::vector<std::string> command_line();
// Runs `job` on a new thread with the given stack size and waits for it.
Result<Unit> run_on_thread_with_stack(std::size_t stack_bytes, void (*job)(void*), void* context);

}  // namespace platform
}  // namespace quorble
