#pragma once
// A private directory for files other programs must read by name (tray icons
// are handed to the tray host as file paths).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "lib/result.h"

namespace quorble::shell::gtk {

class RuntimeDir {
 public:
  // $XDG_RUNTIME_DIR/<identifier>, or a fresh temporary directory when that
  // cannot be made.
  RuntimeDir();
  RuntimeDir(RuntimeDir const&) = delete;
  RuntimeDir& operator=(RuntimeDir const&) = delete;

  [[nodiscard]] std::filesystem::path const& path() const { return path_; }

  // Writes atomically, readable by the user only; answers the full path.
  Result<std::filesystem::path> write(std::string const& name, std::span<const std::uint8_t> bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace quorble::shell::gtk
