#pragma once
// Starting the program anew after an update: the fresh process must not
// depend on the old one, which exits right after starting it.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lib/result.h"

namespace quorble::update {

// Starts `program` with `argv` (argv[0] included) and returns once it is
// known whether the program could be executed.
using StartProcess =
    std::function<Result<Unit>(std::filesystem::path const& program, std::vector<std::string> const& argv)>;

// The real start: the new process runs in a session of its own, is not a
// child of the caller (nothing has to reap it), inherits no descriptor but
// standard input, output and error, and starts with default signal handling.
// Errors name what exec reported, such as a missing or non-executable file.
Result<Unit> start_detached(std::filesystem::path const& program, std::vector<std::string> const& argv);

// The path of the running executable, which an update replaces and a
// relaunch starts. Once the file has been replaced the kernel reports the old
// one as "<path> (deleted)"; the path without that mark names the new one.
Result<std::filesystem::path> running_executable();

}  // namespace quorble::update
