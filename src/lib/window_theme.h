#pragma once
// The page's theme choice, kept by the host so that the window's very first
// frame (drawn before the page can say anything) and the native popups of
// the web view (select lists) already follow it.

#include <filesystem>
#include <optional>
#include <string_view>

#include "lib/result.h"

namespace quorble {

enum class WindowTheme { Auto, Light, Dark };

// "auto", "light" or "dark"; anything else is no theme.
std::optional<WindowTheme> parse_window_theme(std::string_view text);

// The stored choice under the data directory; Auto when none is stored or it
// cannot be read.
WindowTheme read_window_theme(std::filesystem::path const& data_dir);
Result<Unit> store_window_theme(std::filesystem::path const& data_dir, WindowTheme theme);

}  // namespace quorble
