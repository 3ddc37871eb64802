#pragma once
// Starting the program anew after an update: the fresh process must not
// depend on the old one, which exits right after starting it. Implemented
// per platform.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lib/result.h"

namespace quorble::platform {

// Starts `program` with `argv` (argv[0] included) and returns once it is
// known whether the program could be executed.
using StartProcess =
    std::function<Result<Unit>(std::filesystem::path const& program, std::vector<std::string> const& argv)>;

// The real start: the new process is not a child the caller has to wait for
// and inherits none of its files. Linux: a session of its own, no descriptor
// but standard input, output and error, default signal handling. Windows: a
// detached process in a group of its own, outside any job that allows it to
// break away, inheriting no handle. Errors name what the system reported,
// such as a missing or non-executable file.
Result<Unit> start_detached(std::filesystem::path const& program, std::vector<std::string> const& argv);

// The path of the running executable, which an update replaces and a
// relaunch starts. Once the file has been replaced Linux reports the old
// one as "<path> (deleted)"; the path without that mark names the new one.
Result<std::filesystem::path> running_executable();

}  // namespace quorble::platform
