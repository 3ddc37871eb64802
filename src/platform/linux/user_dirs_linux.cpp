/*
 * Finds the user's downloads folder on Linux. downloads_dir takes HOME and XDG_CONFIG_HOME, each
 * only when absolute, reads user-dirs.dirs from the config folder and asks user_dir for
 * XDG_DOWNLOAD_DIR. user_dir walks the text line by line and hands each matching assignment to
 * value_of, which unescapes the quoted value and resolves "$HOME". Otherwise it falls back to
 * ~/Downloads when that is a directory, then to home.
 */
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/linux/user_dirs.h"
#include "platform/program.h"

namespace quorble::platform {

namespace {

std::string_view trim_blank(std::string_view text) {
  auto const first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // '\r' is trimmed only at the end, so lines with CRLF endings still match.
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The quoted value of one assignment, or null when it is not one we can read.
std::optional<std::filesystem::path> value_of(std::string_view quoted, std::filesystem::path const& home) {
  if (quoted.size() < 2 || quoted.front() != '"') return std::nullopt;
  quoted.remove_prefix(1);
  std::string value;
  bool closed = false;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] == '"') {
      closed = true;
      break;
    }
    // A backslash keeps the next character, so \" does not close the value; a lone trailing
    // backslash is kept.
    if (quoted[i] == '\\' && i + 1 < quoted.size()) ++i;
    value += quoted[i];
  }
  if (!closed) return std::nullopt;
  constexpr std::string_view Home = "$HOME";
  if (std::string_view(value).starts_with(Home)) {
    std::string_view rest = std::string_view(value).substr(Home.size());
    if (!rest.empty() && rest.front() != '/') return std::nullopt;  // "$HOMER" is no home
    while (rest.starts_with('/')) rest.remove_prefix(1);
    return rest.empty() ? home : home / rest;
  }
  if (value.starts_with('/')) return std::filesystem::path(value);
  return std::nullopt;
}

std::filesystem::path absolute_env(char const* name) {
  char const* value = std::getenv(name);
  // An unset or relative value counts as absent.
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

}  // namespace

std::optional<std::filesystem::path> user_dir(std::string_view text, std::string_view key,
                                              std::filesystem::path const& home) {
  std::optional<std::filesystem::path> found;
  while (!text.empty()) {
    auto const end = text.find('\n');
    auto const line = trim_blank(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // The key must be followed directly by '=', so "KEY =" and "KEYX=" are skipped.
    if (!line.starts_with(key) || line.substr(key.size(), 1) != "=") continue;
    // An unreadable value leaves an earlier readable one in place.
    if (auto value = value_of(line.substr(key.size() + 1), home)) found = std::move(value);
  }
  return found;
}

std::filesystem::path downloads_dir() {
  auto const home = absolute_env("HOME");
  if (home.empty()) return {};
  auto config = absolute_env("XDG_CONFIG_HOME");
  if (config.empty()) config = home / ".config";
  // A missing file leaves text empty, so the fallbacks apply.
  std::ifstream in(config / "user-dirs.dirs", std::ios::binary);
  std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (auto configured = user_dir(text, "XDG_DOWNLOAD_DIR", home)) return *configured;
  std::error_code ec;
  if (std::filesystem::is_directory(home / "Downloads", ec)) return home / "Downloads";
  return home;
}

}  // namespace quorble::platform
