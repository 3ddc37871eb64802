/*
 * Keeps the window theme as one word in a small file under the data directory. read_window_theme
 * reads at most MaxFileBytes and falls back to Auto for a missing file, unreadable content or
 * unknown content. store_window_theme writes the word to a staged file, then renames it over the
 * target.
 */
#include "lib/window_theme.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "lib/paths.h"

namespace quorble {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view FileName = "window-theme";
// Far longer than any theme: a file grown beyond it is not ours to read.
constexpr std::streamsize MaxFileBytes = 16;

std::string_view name_of(WindowTheme theme) {
  switch (theme) {
    case WindowTheme::Light: return "light";
    case WindowTheme::Dark: return "dark";
    // Auto breaks out of the switch, so every value other than Light and Dark is written as
    // "auto".
    case WindowTheme::Auto: break;
  }
  return "auto";
}

}  // namespace

std::optional<WindowTheme> parse_window_theme(std::string_view text) {
  if (text == "auto") return WindowTheme::Auto;
  if (text == "light") return WindowTheme::Light;
  if (text == "dark") return WindowTheme::Dark;
  return std::nullopt;
}

WindowTheme read_window_theme(fs::path const& data_dir) {
  std::ifstream in(data_dir / FileName, std::ios::binary);
  std::string text(static_cast<std::size_t>(MaxFileBytes), '\0');
  in.read(text.data(), MaxFileBytes);
  // Keeps only the bytes actually read. The match that follows is exact, so a file holding
  // "dark\n" is no theme and reads as Auto.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return parse_window_theme(text).value_or(WindowTheme::Auto);
}

Result<Unit> store_window_theme(fs::path const& data_dir, WindowTheme theme) {
  std::error_code ec;
  fs::create_directories(data_dir, ec);
  // Written beside and renamed over, so that a start never reads half a word.
  auto const target = data_dir / FileName;
  auto const staged = data_dir / (std::string(FileName) + ".tmp");
  {
    std::ofstream out(staged, std::ios::binary | std::ios::trunc);
    out << name_of(theme);
    if (!out.flush()) return fail("cannot store window theme: " + path_to_utf8(staged));
  }
  fs::rename(staged, target, ec);
  if (ec) return fail("cannot store window theme: " + ec.message());
  return Unit{};
}

}  // namespace quorble
