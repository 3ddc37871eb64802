#pragma once
// Starting a child process that cannot outlive the host. The child asks the
// kernel for SIGKILL when its parent goes (PR_SET_PDEATHSIG), which holds for
// a crash and a kill -9 of the host too. That signal fires when the thread
// that started the child ends, not the process, so every child is started
// from one thread that lives as long as the program.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/result.h"

namespace quorble::platform {

struct ChildPlan {
  std::filesystem::path program;
  std::vector<std::string> args;  // after the program's own name
  // Descriptors that become the child's standard streams; -1 for stdin
  // reads the null device.
  int stdin_fd = -1;
  int stdout_fd = -1;
  int stderr_fd = -1;
};

// The child runs in a process group of its own, with no blocked or ignored
// signals and no descriptors but its three standard streams. Fails with
// what exec reported when the program cannot be run.
Result<pid_t> start_child(ChildPlan const& plan);

}  // namespace quorble::platform
