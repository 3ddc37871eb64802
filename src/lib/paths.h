#pragma once
// Per-user directories of the program and how paths meet the page's text;
// platform/program.h finds them on each platform.

#include <filesystem>
#include <string>
#include <string_view>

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

}  // namespace quorble
