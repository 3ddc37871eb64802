#pragma once
// The user's folders as the desktop names them in user-dirs.dirs:
//   XDG_DOWNLOAD_DIR="$HOME/Downloads"
// one assignment a line, the value quoted, "$HOME" or an absolute path at
// its start, a backslash taking the next character as it is.

#include <filesystem>
#include <optional>
#include <string_view>

namespace quorble::platform {

// The value of `key` in `text` (the last assignment wins, as the shell reads
// it), "$HOME" replaced by `home`; null when the key is absent or its value
// is neither under "$HOME" nor absolute.
std::optional<std::filesystem::path> user_dir(std::string_view text, std::string_view key,
                                              std::filesystem::path const& home);

}  // namespace quorble::platform
