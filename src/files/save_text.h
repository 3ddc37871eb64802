#pragma once
// Text the page keeps as a file of the user's (the Debug Logs export): the
// page cannot name a folder, so the host writes into the downloads folder,
// under the page's plain file name, and never over a file that is there.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lib/command_args.h"
#include "lib/result.h"

namespace quorble::files {

// Far above any log export, and small enough to hold twice in memory.
inline constexpr std::size_t MaxTextBytes = 16 * 1024 * 1024;
// Leaves room, within the usual 255 bytes of a name, for " (999)" and the
// temporary file's additions.
inline constexpr std::size_t MaxFileNameBytes = 200;
// "name (2).txt" up to "name (999).txt"; then the folder is full of them.
inline constexpr int MaxNumbered = 999;

struct Context {
  // Asked at every save: the user may move the folder while the program runs.
  std::function<std::filesystem::path()> downloads_dir;
};

// Why `name` is no plain file name, or null when it is one. A plain name
// has no folder in it, does not start with a dot (no "..", nothing
// hidden), holds no control character, and is a name on Windows too (none
// of <>:"|?*, no device name such as "nul.txt", no dot or blank at the end).
std::optional<std::string> file_name_problem(std::string_view name);

// The name for the n-th try: "a.txt", "a (2).txt", "a (3).txt"; the number
// goes before the last extension.
std::string numbered_name(std::string_view name, int n);

// args {fileName, text}: writes the text through a temporary file that is
// then renamed to the first free numbered name, creating the folder when it
// is missing. Answers {path}, the file's full path. Arguments are checked
// before the folder is touched.
Result<json> save_text(Context const& context, json const& args);

}  // namespace quorble::files
