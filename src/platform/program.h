#pragma once
// The program's own directories, arguments and threads, per platform.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/paths.h"
#include "lib/result.h"

namespace quorble::platform {

AppDirs app_dirs();
// Creates `dir`, and parents that are missing, for the user alone (0700 on
// Linux); an existing `dir` is narrowed to that. The data directory holds
// the web view's storage with the sign-in tokens.
Result<Unit> make_private_dir(std::filesystem::path const& dir);
std::filesystem::path executable_dir();
// The user's downloads folder, where files the user saves go; it may not
// exist yet. Linux: XDG_DOWNLOAD_DIR of user-dirs.dirs, else ~/Downloads when
// it exists, else the home folder. Windows: the Downloads known folder.
// Empty when the system names none.
std::filesystem::path downloads_dir();
// The program's own arguments, read without help from main().
std::vector<std::string> command_line();
// Runs `job` on a new thread with the given stack size and waits for it.
Result<Unit> run_on_thread_with_stack(std::size_t stack_bytes, void (*job)(void*), void* context);

}  // namespace quorble::platform
