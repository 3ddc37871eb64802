/*
 * Checks a file name from the page, writes the text to a hidden, uniquely named temporary file in
 * the downloads folder, then renames that file to the first numbered name not yet taken. save_text
 * checks in this order: text size, then file_name_problem, then the folder lookup and creation, so
 * a bad request fails before the disk is touched. Once the temporary file exists, every failure
 * removes it before returning. cannot_save puts the path involved into each error.
 */
#include "files/save_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <random>
#include <span>

#include "lib/paths.h"
#include "platform/file.h"

namespace quorble::files {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view NotOnWindows = "<>:\"|?*";
constexpr std::array<std::string_view, 4> DeviceNames{"CON", "PRN", "AUX", "NUL"};
constexpr std::array<std::string_view, 2> NumberedDeviceNames{"COM", "LPT"};

// The name counts as a device whatever its extension or trailing blanks. "nul.txt" gives the stem
// "NUL" and "com1 .log" trims to "COM1", so both match. "COM0" and "COM10" fail the single-digit
// test.
bool is_device_name(std::string_view name) {
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  std::ranges::transform(stem, stem.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (std::ranges::find(DeviceNames, stem) != DeviceNames.end()) return true;
  return stem.size() == 4 && std::ranges::find(NumberedDeviceNames, stem.substr(0, 3)) != NumberedDeviceNames.end() &&
         stem[3] >= '1' && stem[3] <= '9';
}

// Hidden while it is written, and unique: two saves of one name may run at once.
fs::path temporary_beside(fs::path const& dir, std::string_view name) {
  // The generator is seeded once per thread, so saves running at once draw from separate
  // generators without a lock. Sixteen hex digits of a 64-bit draw make two saves of one name
  // unlikely to pick the same temporary file.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
  return dir / path_from_utf8("." + std::string(name) + "." + suffix + ".tmp");
}

Error cannot_save(fs::path const& path, std::string const& why) {
  return fail("cannot save file: " + path_to_utf8(path) + ": " + why);
}

// The result of close is returned, so an error that close reports still fails the save.
Result<Unit> write_file(fs::path const& path, std::string const& text) {
  auto file = platform::File::create(path);
  if (!file) return file.error();
  if (auto written = file.value().write_all(std::span<char const>(text.data(), text.size())); !written) return written;
  return file.value().close();
}

}  // namespace

std::optional<std::string> file_name_problem(std::string_view name) {
  if (name.empty()) return "invalid file name: empty";
  if (name.size() > MaxFileNameBytes) {
    return "invalid file name: longer than " + std::to_string(MaxFileNameBytes) + " bytes";
  }
  for (char const c : name) {
    auto const byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return "invalid file name: holds a control character";
    if (c == '/' || c == '\\') return "invalid file name: holds a folder separator";
    if (NotOnWindows.find(c) != std::string_view::npos) return "invalid file name: holds " + std::string(1, c);
  }
  // This refuses "." and ".." as well as hidden names.
  if (name.front() == '.') return "invalid file name: starts with a dot";
  if (name.back() == '.' || name.back() == ' ') return "invalid file name: ends with a dot or blank";
  if (is_device_name(name)) return "invalid file name: a device name";
  return std::nullopt;
}

std::string numbered_name(std::string_view name, int n) {
  if (n <= 1) return std::string(name);
  // The name splits at its last dot. ("a.tar.gz", 3) gives "a.tar (3).gz", and ("notes", 3) gives
  // "notes (3)".
  auto const dot = name.rfind('.');
  auto const stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  auto const extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
  return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension);
}

Result<json> save_text(Context const& context, json const& args) {
  auto const& name = args.at("fileName").get_ref<std::string const&>();
  auto const& text = args.at("text").get_ref<std::string const&>();
  if (text.size() > MaxTextBytes) {
    return fail("text too large: " + std::to_string(text.size()) + " bytes, at most " + std::to_string(MaxTextBytes));
  }
  if (auto problem = file_name_problem(name)) return fail(std::move(*problem));

  fs::path const dir = context.downloads_dir();
  if (dir.empty()) return fail("cannot save file: the system names no downloads folder");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return cannot_save(dir, ec.message());

  auto const temporary = temporary_beside(dir, name);
  if (auto written = write_file(temporary, text); !written) {
    fs::remove(temporary, ec);
    return cannot_save(temporary, written.error().message);
  }
  // rename_unless_taken answers false when the target already exists, and the loop then tries the
  // next number. An error ends the save at once instead of trying further names.
  for (int n = 1; n <= MaxNumbered; ++n) {
    auto const target = dir / path_from_utf8(numbered_name(name, n));
    auto renamed = platform::rename_unless_taken(temporary, target);
    if (!renamed) {
      fs::remove(temporary, ec);
      return cannot_save(target, renamed.error().message);
    }
    if (renamed.value()) return json{{"path", path_to_utf8(target)}};
  }
  fs::remove(temporary, ec);
  return cannot_save(dir / path_from_utf8(name), "every numbered name up to " + std::to_string(MaxNumbered) + " is taken");
}

}  // namespace quorble::files
